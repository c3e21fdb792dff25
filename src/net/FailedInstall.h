#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// When the installer last failed to apply an update, and which update list
// that update came from (empty until the next list is read).
struct S_RJFailedInstallRecord {
    QDateTime when;
    QString list;
};

QByteArray FormatFailedInstall(const S_RJFailedInstallRecord& record);
// Nothing unless the bytes are exactly what FormatFailedInstall writes.
std::optional<S_RJFailedInstallRecord> ParseFailedInstall(const QByteArray& bytes);

// The last install that the installer could not apply, or that this user
// could not install, kept in the Installer folder, which the hand-off itself
// writes (the program folder may not be writable: that is one reason an
// install fails). While it holds, the same update is not handed to the
// installer again, so that an install that fails does not restart the
// program over and over. A missing or damaged file means that no failed
// install is known.
class C_RJFailedInstall {
public:
    static constexpr qint64 kWaitSeconds = 24 * 3600;

    // `earlier`, when given, is where an earlier version kept the record: it
    // is read while there is none at `path`, and forgotten with it.
    explicit C_RJFailedInstall(QString path, QString earlier = QString())
        : m_path(std::move(path)), m_earlier(std::move(earlier))
    {
    }

    // A failure learnt at `when`, of the update of this list (empty: the
    // next one read). False when the record could not be written.
    bool Record(const QDateTime& when, const QString& list = QString());
    void Forget();
    // True when the update of this list failed less than 24 hours before
    // `now`; `until` then gets the time of the next attempt. A failure whose
    // list is not known yet takes this one.
    bool Holds(const QString& list, const QDateTime& now, QDateTime& until);

    QString Path() const { return m_path; }

    // A text for the file entries of an update list (name, tab, CRC each)
    // that changes with any name or CRC and not with their order.
    static QString ListPrint(QStringList entries);

private:
    QString m_path;
    QString m_earlier;
};
