#pragma once

#include <QLocale>
#include <QTranslator>

namespace smartcar {

// Qt's own texts (the folder and save dialogs, the standard buttons) in the user's
// language, like the rest of the window: the system's Qt translations for the locale, when
// it has them. The translator installed, owned by the application; null when there is none.
QTranslator* InstallQtTranslations(const QLocale& locale);

}  // namespace smartcar
