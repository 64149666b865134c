#pragma once
#include <QString>

class QWidget;

namespace cordavo {

// The caption the user sees for field, in the window's current language: its accessible name when the
// window set one, else the text of the label whose buddy it is, else of the label just left of (or, with
// nothing there, above) it in its layout; mnemonic marks and a trailing colon dropped. "" when it has none.
QString FieldCaption(const QWidget* field);

// A message that names the field it is about: "caption: text" (text alone when the field has no caption).
// A text that already begins with ": " (a value left empty in front) loses that.
QString FieldMessage(const QWidget* field, const QString& text);

} // namespace cordavo
