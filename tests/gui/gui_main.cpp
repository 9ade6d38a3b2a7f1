// The entry of the window tests.

#include "app/application.h"

#include <QApplication>
#include <gtest/gtest.h>

// The window tests run the real widgets under Qt's offscreen platform.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    setUpApplication(application);
    return RUN_ALL_TESTS();
}
