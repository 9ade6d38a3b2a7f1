#include "app/application.h"

#include <QApplication>
#include <QProxyStyle>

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
}
