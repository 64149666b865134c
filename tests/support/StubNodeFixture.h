#pragma once
#include "core/db/NodeSession.h"
#include "core/generate/TemplateFiles.h"
#include "support/CurrentNodeScope.h"
#include "support/TestEnvironment.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <utility>

namespace cordavo::test {

#ifdef CORDAVO_PROGRAM_DIR
#define CORDAVO_STUB_EMPTY_TABLES QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty")
#else
#define CORDAVO_STUB_EMPTY_TABLES QString()
#endif

// A node database Data/User<number>.DB of the working directory, made from the shipped empty tables, with
// GLOBAL filled so that the checks before a generation pass, and its session (the open node when asked). It
// writes a stub template set: every template file of the node's catalogue cell holds one marker line
// "T<number>".
class StubNode {
public:
    StubNode(int number, const QString& name, bool open,
             const QString& emptyTables = CORDAVO_STUB_EMPTY_TABLES);
    ~StubNode();
    StubNode(const StubNode&) = delete;
    StubNode& operator=(const StubNode&) = delete;

    QString NodeDir() const { return node_; } // without trailing '/'
    QString NodeFile(const QString& name) const { return node_ + "/" + name; }
    NodeSession& Session() const { return *session_; }

    void Exec(const QString& sql, const QVariantList& params = {});
    QVariant Value(const QString& sql, const QVariantList& params = {});
    // A board with its position and prefix; SD states as given (SD1, SD2, ...).
    void AddBoard(int krmb, const QString& prefix, const QList<int>& states = {}, int status = 0);
    void AddSubscriber(const QString& number, int krmb, int port, int master = 1, int status = 0);
    // The template set of the node's current GLOBAL versions.
    TemplateSet Templates();
    // (Re)writes the stub set for the node's current GLOBAL versions and the session's numbering plan;
    // templates sharing one file are listed.
    void WriteStubTemplates();
    QStringList SharedTemplates() const { return shared_; }
    // The lines of a text file (CR LF or LF).
    static QStringList Lines(const QString& file);

private:
    QString node_;
    QStringList shared_;
    std::unique_ptr<NodeSession> own_;        // a session that is not the open node
    std::unique_ptr<CurrentNodeScope> scope_; // the open node's
    NodeSession* session_ = nullptr;
};

// Network Data/Net<net>.DB of the working directory with these members (name, catalogue number) in order, all
// generated; each member's GLOBAL.NETZ is the caller's to set.
void MakeStubNetwork(int net, const QList<std::pair<QString, int>>& members);

namespace detail {
struct StubEnvironment {
    explicit StubEnvironment(const BuildProfile& profile) : env_(profile) {}
    TestEnvironment env_;
};
} // namespace detail

// A test environment with node 1 ("Knoten1") as the open node.
class StubNodeFixture : private detail::StubEnvironment, public StubNode {
public:
    // emptyTables: the folder of the shipped empty tables (the build's program folder by default).
    explicit StubNodeFixture(const QString& emptyTables = CORDAVO_STUB_EMPTY_TABLES)
        : StubNodeFixture(BuildProfile::NewerBuild(), emptyTables) {}
    // The same in the given program.
    explicit StubNodeFixture(const BuildProfile& profile,
                             const QString& emptyTables = CORDAVO_STUB_EMPTY_TABLES)
        : detail::StubEnvironment(profile), StubNode(1, QStringLiteral("Knoten1"), true, emptyTables) {}

    TestEnvironment& Env() { return env_; }
};

} // namespace cordavo::test
