#pragma once
#include <QString>

namespace cordavo {

// Secrets the program stores (PBX passwords) are sealed with a key of the user's own: a secret box whose key
// lies in the user's configuration folder, readable by the user only. Sealed values carry a tag, so a reader
// can tell them from legacy clear values.

// The user's configuration folder of this program, with a trailing '/'.
QString UserConfigFolder();
QString SecretKeyFile();

bool IsProtectedSecret(const QString& stored);
// The sealed text of plain (tagged); empty when the key cannot be had.
QString ProtectSecret(const QString& plain);
// Opens a stored value. A value without the tag is a legacy clear value and comes back as it stands; false
// when a sealed value cannot be opened (other key, damaged text).
bool UnprotectSecret(const QString& stored, QString& plain);

// Creates the file when it is missing and makes it readable and writable by the owner only.
bool RestrictFileToOwner(const QString& path);

} // namespace cordavo
