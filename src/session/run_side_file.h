#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>

namespace smartcar {

// A file the program keeps beside a run (its bookmarks, how its pictures are read): in the
// run folder, replaced whole on every change (never half written). Where the folder cannot
// be written it is kept in the user's data folder under the run's path, and Where() says
// so. A file that cannot be read (damaged, or from a newer version) is set aside under
// another name, never overwritten, and Open says what happened; a link in its place is
// never read or written through.
class RunSideFile {
  public:
    // The largest file read, and so the largest written.
    static constexpr std::size_t kLargestFile = 16 * 1024 * 1024;

    // Reads the bytes into the owner's state; returns why they cannot be, empty when read.
    using Parse = std::function<QString(const QByteArray&)>;

    // `noun` names what it holds in messages ("书签"); `fallbackFolder` is the folder of the
    // user's own copies.
    RunSideFile(QString fileName, QString fallbackFolder, QString noun);

    // Finds and reads the file of a run folder; returns what the user should be told.
    QString Open(const QString& runFolder, const Parse& parse);
    void Close();
    // Throws Error when the bytes can be written nowhere, or are more than the reader takes
    // (nothing is written then).
    void Save(const QByteArray& bytes);

    QString FileName() const { return fileName_; }
    // The file it is kept in; empty while no run is open.
    QString Where() const { return path_; }
    bool Beside() const { return beside_; }     // in the run folder itself
    QString Folder() const { return folder_; }  // the run folder open; empty when none
    // The user's own copy for a run folder that cannot be written.
    QString FallbackPath(const QString& runFolder) const;

    // The file Open would read for a run folder, read for a reader that changes nothing
    // (the command line): no file set aside, no path kept. No path when there is none;
    // a problem (and no bytes) when it cannot be read.
    struct Peeked {
        QString path;
        QByteArray bytes;
        QString problem;
    };
    Peeked Peek(const QString& runFolder) const;

  private:
    QString Load(const QString& path, const Parse& parse);

    QString fileName_, fallbackFolder_, noun_;
    QString folder_;
    QString path_;
    bool beside_ = true;
};

}  // namespace smartcar
