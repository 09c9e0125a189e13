#include "app/window/application_identity.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace smartcar {
namespace {

// The application's names for the test's length, given back after it.
class Named {
  public:
    Named(const QString& organisation, const QString& name)
        : organisation_(QCoreApplication::organizationName()),
          name_(QCoreApplication::applicationName()) {
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(name);
    }
    ~Named() {
        QCoreApplication::setOrganizationName(organisation_);
        QCoreApplication::setApplicationName(name_);
    }

  private:
    QString organisation_, name_;
};

// What an earlier version kept (settings under "Unknown Organization", bookmarks under its
// title) is there under the new names at the first start, and not copied over what is new.
TEST(ApplicationIdentity, WhatAnEarlierVersionKeptIsCarriedOverOnce) {
    const QString oldTitle = QStringLiteral("Carry-test");
    {
        QSettings old(QSettings::NativeFormat, QSettings::UserScope,
                      QStringLiteral("Unknown Organization"), oldTitle);
        old.setValue(QStringLiteral("window/layout"), QByteArray("state"));
        old.setValue(QStringLiteral("plot/panels"), QStringList{QStringLiteral("speed")});
    }
    const QString oldData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + oldTitle;
    QDir().mkpath(oldData + QStringLiteral("/bookmarks"));
    QFile mark(oldData + QStringLiteral("/bookmarks/abc.json"));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.write("{}");
    mark.close();

    const Named named(QStringLiteral("carry-org"), QStringLiteral("carry-app"));
    EXPECT_TRUE(CarryOverOldSettings(oldTitle));
    QSettings now;
    EXPECT_EQ(now.value(QStringLiteral("window/layout")).toByteArray(), QByteArray("state"));
    EXPECT_EQ(now.value(QStringLiteral("plot/panels")).toStringList(),
              QStringList{QStringLiteral("speed")});
    const QString newData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(newData.endsWith(QStringLiteral("carry-org/carry-app"))) << newData.toStdString();
    EXPECT_TRUE(QFile::exists(newData + QStringLiteral("/bookmarks/abc.json")));

    // Changed since: the next start keeps what is new.
    now.setValue(QStringLiteral("window/layout"), QByteArray("newer"));
    now.sync();
    EXPECT_FALSE(CarryOverOldSettings(oldTitle));
    EXPECT_EQ(QSettings().value(QStringLiteral("window/layout")).toByteArray(),
              QByteArray("newer"));
}

// Where the old title and the new names are the same words the new folder lies inside the
// old one: its files are carried once, the new folder is never copied into itself, and the
// nesting earlier starts made is taken away.
TEST(ApplicationIdentity, ANewFolderInsideTheOldOneIsNeverCopiedIntoItself) {
    const QString name = QStringLiteral("nest-test");
    const QString oldData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + name;
    QDir(oldData).removeRecursively();
    const auto write = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    };
    write(oldData + QStringLiteral("/old.json"));
    // As three starts of the version before left it.
    write(oldData + QStringLiteral("/nest-test/nest-test/nest-test/old.json"));
    const Named named(name, name);
    const QString newData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_EQ(newData, oldData + QStringLiteral("/nest-test"));
    write(newData + QStringLiteral("/mine.json"));
    for (int start = 0; start < 3; ++start)
        CarryOverOldSettings(name);
    EXPECT_TRUE(QFile::exists(newData + QStringLiteral("/old.json")));
    EXPECT_TRUE(QFile::exists(newData + QStringLiteral("/mine.json")));
    EXPECT_FALSE(QFileInfo::exists(newData + QStringLiteral("/nest-test")));
    QDir(oldData).removeRecursively();
    QSettings().remove(QStringLiteral("carriedOver"));
}

}  // namespace
}  // namespace smartcar
