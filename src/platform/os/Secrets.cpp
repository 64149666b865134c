/*
 * Encrypts short texts for storage with libsodium's secretbox under a per-user key kept in a file.
 * ProtectSecret() yields the tag followed by Base64 of nonce, authentication code and ciphertext;
 * UnprotectSecret() takes that apart again. Both get the key from UserKey(), which creates it when
 * none exists, so losing the key file makes earlier results unreadable.
 */
#include "platform/os/Secrets.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cordavo {

namespace {

// Marks protected text; changing it would make stored secrets pass for plain ones.
constexpr const char* kTag = "sb1:";

// sodium_init() returns 1 when already initialised, so only negative values are failures.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool ReadKey(const QString& path, QByteArray& key) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    key = QByteArray::fromBase64(f.readAll().trimmed());
    // The length check rejects a damaged or half-written key.
    return key.size() == crypto_secretbox_KEYBYTES;
}

// The user's key, made on first use. Created exclusively with owner-only rights, so a second copy of the
// program starting at the same moment reads the key the first one wrote.
bool UserKey(QByteArray& key) {
    if (!SodiumReady()) return false;
    const QString path = SecretKeyFile();
    if (ReadKey(path, key)) return true;
    QDir().mkpath(UserConfigFolder());
    ::chmod(QFile::encodeName(UserConfigFolder()).constData(), 0700);
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // Either another copy has just made the file, or it exists but is unusable; the second read
    // tells which. An unusable key file is never overwritten.
    if (fd < 0) return ReadKey(path, key);
    key.resize(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    const QByteArray text = key.toBase64() + '\n';
    const bool ok = ::write(fd, text.constData(), text.size()) == text.size();
    ::close(fd);
    if (!ok) {
        // A partial file left behind would block the exclusive creation on every later call.
        QFile::remove(path);
        sodium_memzero(key.data(), key.size());
        return false;
    }
    return true;
}

} // namespace

QString UserConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Velmora/";
}

QString SecretKeyFile() {
    return UserConfigFolder() + "Cordavo.key";
}

bool IsProtectedSecret(const QString& stored) {
    return stored.startsWith(kTag);
}

// Returns an empty string when no key is available; a success is never empty, because it carries
// the tag. Five bytes of UTF-8 make a box of 24 + 16 + 5 = 45 bytes, 60 Base64 characters.
QString ProtectSecret(const QString& plain) {
    QByteArray key;
    if (!UserKey(key)) return {};
    const QByteArray message = plain.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under one key; a fresh random one also makes equal texts encrypt
    // differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), message.size(), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), key.size());
    return kTag + QString::fromLatin1(box.toBase64());
}

// Untagged text is handed back unchanged with true. Otherwise plain is cleared before stored is
// decoded, so the two must be different strings.
bool UnprotectSecret(const QString& stored, QString& plain) {
    if (!IsProtectedSecret(stored)) {
        plain = stored;
        return true;
    }
    plain.clear();
    const QByteArray box = QByteArray::fromBase64(stored.mid(int(strlen(kTag))).toLatin1());
    // Nonce and code alone take 40 bytes; anything shorter would give the message below a negative
    // size.
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) return false;
    QByteArray key;
    if (!UserKey(key)) return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray message(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // Verifies the authentication code first, so altered data or another key gives false and
    // leaves plain empty.
    const bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                               nonce + crypto_secretbox_NONCEBYTES,
                                               box.size() - crypto_secretbox_NONCEBYTES, nonce,
                                               reinterpret_cast<const unsigned char*>(key.constData())) == 0;
    sodium_memzero(key.data(), key.size());
    if (ok) plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), message.size());
    return ok;
}

// Creates the file empty if missing and keeps existing content, as O_TRUNC is not given.
bool RestrictFileToOwner(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return false;
    // The mode passed to open() affects only a new file; this covers an existing one.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

} // namespace cordavo
