#pragma once
#include "support/TestEnvironment.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace cordavo::test {

// A node database (Data/User1.DB of the working directory, made from the shipped empty tables) that is the
// current database, with GLOBAL filled so that the checks before a generation pass, and a stub template set:
// every template file of the node's catalogue cell holds one marker line "T<number>".
#ifdef CORDAVO_PROGRAM_DIR
#define CORDAVO_STUB_EMPTY_TABLES QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty")
#else
#define CORDAVO_STUB_EMPTY_TABLES QString()
#endif

class StubNodeFixture {
public:
    // emptyTables: the folder of the shipped empty tables (the build's program folder by default).
    explicit StubNodeFixture(const QString& emptyTables = CORDAVO_STUB_EMPTY_TABLES);
    ~StubNodeFixture();

    TestEnvironment& Env() { return env_; }
    QString NodeDir() const { return node_; } // without trailing '/'
    QString NodeFile(const QString& name) const { return node_ + "/" + name; }

    void Exec(const QString& sql, const QVariantList& params = {});
    QVariant Value(const QString& sql, const QVariantList& params = {});
    // A board with its position and prefix; SD states as given (SD1, SD2, ...).
    void AddBoard(int krmb, const QString& prefix, const QList<int>& states = {}, int status = 0);
    void AddSubscriber(const QString& number, int krmb, int port, int master = 1, int status = 0);
    // (Re)writes the stub set for the node's current GLOBAL versions; templates sharing one file are listed.
    void WriteStubTemplates();
    QStringList SharedTemplates() const { return shared_; }
    // The lines of a text file (CR LF or LF).
    static QStringList Lines(const QString& file);

private:
    TestEnvironment env_;
    QString node_;
    QStringList shared_;
};

} // namespace cordavo::test
