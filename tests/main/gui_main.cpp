#include "programs/Subsystems.h"
#include "ui/Translations.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does: the standard buttons and dialogs in Chinese.
    tessarin::installChineseTranslations(app);
    // As the programs do: every subsystem's parts, windows included.
    tessarin::registerSubsystems();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
