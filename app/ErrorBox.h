#pragma once
// The toolkit's default error box: the error's text under the application title "PPM", an error
// icon and one OK button. Shown for every error that escapes an event handler; the program goes on.

#include <QString>

namespace ppm {

void ShowDefaultErrorBox(const QString& text);

}  // namespace ppm
