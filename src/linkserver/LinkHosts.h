#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo::linkserver {

// A PBX connection of the host file. The password is kept sealed (see platform/os/Secrets.h).
struct LinkHost {
    QString name;
    QString address;
    quint16 port = 0;
    QString user;
    QString sealedPassword;

    // "name|address:port|user", the entry Hosts returns.
    QString Entry() const;
};

// The host file in the user's configuration folder.
QString DefaultHostFileName();

// Reads every host of the file. A password still in clear text is sealed and the file rewritten, so none
// stays readable there.
QList<LinkHost> LoadLinkHosts(const QString& fileName);
// Adds or replaces a host (found by name, without regard to case), sealing the password; an empty password
// keeps the host's sealedPassword as it is. The file is written whole and readable by the owner only. False
// for a name the file cannot hold, when the password cannot be sealed or the file not written.
bool SaveLinkHost(const QString& fileName, const LinkHost& host, const QString& password);
bool RemoveLinkHost(const QString& fileName, const QString& name);

} // namespace cordavo::linkserver
