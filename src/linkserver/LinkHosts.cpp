/*
 * Keeps the PBX connections in an ini file with one section per host, named after it. Loading and
 * saving both put a password through ProtectSecret unless it is sealed already, and whatever
 * rewrites the file ends in WriteOwnerOnly. LinkControlServer loads the hosts afresh when it needs
 * them, so an edit of the file counts from the next call.
 */
#include "linkserver/LinkHosts.h"

#include "platform/files/IniFile.h"
#include "platform/os/Secrets.h"

#include <QFileInfo>

namespace cordavo::linkserver {

namespace {

constexpr const char* kAddress = "Address";
constexpr const char* kPort = "Port";
constexpr const char* kUser = "User";
constexpr const char* kPassword = "Password";

// A failed restriction gives false although the new contents have been written.
bool WriteOwnerOnly(IniFile& ini) {
    if (!ini.UpdateFile()) return false;
    return RestrictFileToOwner(ini.FileName());
}

} // namespace

QString LinkHost::Entry() const {
    return name + "|" + address + ":" + QString::number(port) + "|" + user;
}

QString DefaultHostFileName() {
    return UserConfigFolder() + "LinkHosts.ini";
}

QList<LinkHost> LoadLinkHosts(const QString& fileName) {
    QList<LinkHost> hosts;
    if (!QFileInfo::exists(fileName)) return hosts;
    IniFile ini(fileName);
    bool migrated = false;
    for (const QString& section : ini.ReadSections()) {
        if (section.isEmpty()) continue;
        LinkHost h;
        h.name = section;
        h.address = ini.ReadString(section, kAddress);
        const int port = ini.ReadInteger(section, kPort);
        // A port outside 1 to 65535 becomes 0 instead of wrapping: 65559 would turn into 23.
        h.port = port > 0 && port < 65536 ? quint16(port) : 0;
        h.user = ini.ReadString(section, kUser);
        h.sealedPassword = ini.ReadString(section, kPassword);
        if (!h.sealedPassword.isEmpty() && !IsProtectedSecret(h.sealedPassword)) {
            const QString sealed = ProtectSecret(h.sealedPassword);
            // An empty result means sealing failed; the value is then left as read, so the entry
            // keeps its password.
            if (!sealed.isEmpty()) {
                h.sealedPassword = sealed;
                ini.WriteString(section, kPassword, sealed);
                migrated = true;
            }
        }
        hosts << h;
    }
    if (migrated) WriteOwnerOnly(ini);
    return hosts;
}

bool SaveLinkHost(const QString& fileName, const LinkHost& host, const QString& password) {
    // The name becomes a section header, hence no brackets, and the first field of Entry(), hence
    // no bar.
    if (host.name.trimmed().isEmpty() || host.name.contains('|') || host.name.contains('[') ||
        host.name.contains(']'))
        return false;
    QString sealed = host.sealedPassword;
    // A new password is sealed, an old one in clear text is sealed now, and one already sealed (or
    // none) is written back unchanged.
    if (!password.isEmpty() || (!sealed.isEmpty() && !IsProtectedSecret(sealed))) {
        sealed = ProtectSecret(password.isEmpty() ? sealed : password);
        if (sealed.isEmpty()) return false;
    }
    IniFile ini(fileName);
    ini.EraseSection(host.name);
    ini.WriteString(host.name, kAddress, host.address);
    ini.WriteInteger(host.name, kPort, host.port);
    ini.WriteString(host.name, kUser, host.user);
    ini.WriteString(host.name, kPassword, sealed);
    return WriteOwnerOnly(ini);
}

bool RemoveLinkHost(const QString& fileName, const QString& name) {
    IniFile ini(fileName);
    if (!ini.SectionExists(name)) return false;
    ini.EraseSection(name);
    return WriteOwnerOnly(ini);
}

} // namespace cordavo::linkserver
