#pragma once
#include <QString>

namespace cordavo {

// The PBX log-on a node database keeps in its GLOBAL record: CONN_NAME, Login and PEXON_PW. PEXON_PW holds
// the password sealed for the user (Secrets); a clear value an earlier version stored is still read, and
// sealed on the next save.
struct NodeLogin {
    QString connectionName;
    QString user;
    QString password;                // empty when none is stored or the stored one cannot be opened
    bool passwordUnreadable = false; // sealed with another key: the user must give it again
};

// The password of a stored PEXON_PW value; empty when it is empty or cannot be opened (never the sealed
// text itself).
QString OpenStoredPassword(const QString& stored, bool* unreadable = nullptr);

// Reads the node's log-on. False on a database error.
bool ReadNodeLogin(const QString& dbPath, NodeLogin& login);
// Stores connection and user; the password only when storePassword, else the stored one stays (a legacy clear
// value is sealed on the way). False on a database error.
bool SaveNodeLogin(const QString& dbPath, const QString& connectionName, const QString& user,
                   const QString& password, bool storePassword);

} // namespace cordavo
