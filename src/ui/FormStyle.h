#pragma once
#include <QString>

class QWidget;
class TDM_data;

// The look every screen gets from its creation handler: one style sheet
// built from the colours of SYS.INI [ColorSetup] (DM_data), type-ahead on
// every editable drop-down, and no length limit on text boxes the screen did
// not limit itself.
void InitFormStyle(QWidget *form);

// The style sheet for a colour set; flat = the look of system parameter 6
// being 0 (text boxes and drop-downs without frames, date boxes framed).
// Built once per colour set.
QString formStyleSheet(const TDM_data &colors, bool flat);
