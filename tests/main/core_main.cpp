#include "programs/Subsystems.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // As the programs do: the subsystems' items, workbooks and chapters.
    tessarin::registerSubsystemCores();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
