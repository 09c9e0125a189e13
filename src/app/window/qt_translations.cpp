/*
 * Loads the qtbase catalogue for a locale from Qt's own translations folder and installs it
 * application-wide; a translator that fails to load is deleted and null returned.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace smartcar {

QTranslator* InstallQtTranslations(const QLocale& locale) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace smartcar
