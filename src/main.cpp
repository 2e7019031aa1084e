// The desktop program: everything happens in the windows of the GUI library.
#include "app/gui/Application.h"

int main(int argc, char **argv)
{
    return tessarin::runApplication(argc, argv);
}
