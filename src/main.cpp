// The desktop program: everything happens in the windows of the GUI library.
#include "app/gui/Application.h"
#include "programs/Subsystems.h"

int main(int argc, char **argv)
{
    tessarin::registerSubsystems();
    return tessarin::runApplication(argc, argv);
}
