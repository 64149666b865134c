#include "core/link/PexonLogin.h"

#include "platform/os/Secrets.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"

namespace cordavo {

QString OpenStoredPassword(const QString& stored, bool* unreadable) {
    QString plain;
    const bool ok = UnprotectSecret(stored, plain);
    if (unreadable) *unreadable = !ok;
    return ok ? plain : QString();
}

bool ReadNodeLogin(const QString& dbPath, NodeLogin& login) {
    login = NodeLogin();
    try {
        FolderDatabase db(dbPath, FolderDatabase::Mode::ReadOnly);
        Query q(db, "SELECT CONN_NAME, Login, PEXON_PW FROM GLOBAL");
        q.Open();
        QString stored;
        if (!q.Eof()) {
            login.connectionName = q.FieldByName("CONN_NAME").AsString();
            login.user = q.FieldByName("Login").AsString();
            stored = q.FieldByName("PEXON_PW").AsString();
        }
        login.password = OpenStoredPassword(stored, &login.passwordUnreadable);
        return true;
    } catch (const StoreError&) {
        login = NodeLogin(); // the log-on window tells the user that the node's log-on could not be read
        return false;
    }
}

bool SaveNodeLogin(const QString& dbPath, const QString& connectionName, const QString& user,
                   const QString& password, bool storePassword) {
    try {
        FolderDatabase db(dbPath, FolderDatabase::Mode::ReadWrite);
        const QString stored = db.QueryValue("SELECT PEXON_PW FROM GLOBAL").toString();
        QString newStored = stored;
        if (storePassword)
            newStored = password.isEmpty() ? QString() : ProtectSecret(password);
        else if (!stored.isEmpty() && !IsProtectedSecret(stored))
            newStored = ProtectSecret(stored);
        // Without a key nothing can be sealed: the field is emptied rather than left in clear.
        db.Exec("UPDATE GLOBAL SET CONN_NAME = ?, Login = ?, PEXON_PW = ?",
                {connectionName, user, newStored.isEmpty() ? QVariant() : QVariant(newStored)});
        return true;
    } catch (const StoreError&) {
        return false; // the log-on window tells the user that it could not be stored
    }
}

} // namespace cordavo
