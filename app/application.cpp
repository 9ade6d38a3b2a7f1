// The behaviour every window of the program shares: the hint delay, the desktop entry the windows belong to, and Qt's
// Hungarian translation.

#include "app/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QTranslator>

namespace {

class HintTimingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) {
            return 500;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void setUpApplication(QApplication& application) {
    application.setStyle(new HintTimingStyle);
    // Wayland desktops find a window's menu entry, and with it its icon and name, by the window's app_id, which Qt
    // takes from here. The X11 class stays the program's name, as the entry's StartupWMClass says.
    QGuiApplication::setDesktopFileName(QStringLiteral("hu.bolvexa.Create"));
    loadQtTranslation(application);
}

bool loadQtTranslation(QApplication& application) {
    // The program speaks Hungarian whatever the system's language, and so do Qt's own texts: the fields' context
    // menus, and the standard buttons where the program does not name them itself.
    auto* translator = new QTranslator(&application);
    translator->setObjectName(QStringLiteral("qtbaseTranslator"));
    if (!translator->load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
