#pragma once

class QApplication;

// Application-wide behaviour: hints come up after the pointer has rested 500 ms on a control, and the windows name
// the desktop entry they belong to.
void setUpApplication(QApplication& application);
