#pragma once
#include "support/TestEnvironment.h"

#include <QString>
#include <QVariantMap>

namespace cordavo::test {

// A working directory with the catalogues of a fresh installation and the program folder of the build (its
// Data/Empty/ templates), for the given program. Node databases are made from the templates by AddNode.
class NodeStoreFixture {
public:
    explicit NodeStoreFixture(const BuildProfile& profile = BuildProfile::NewerBuild());
    ~NodeStoreFixture();

    TestEnvironment& Env() { return env_; }
    QString WorkDirectory() const { return work_; } // with trailing '/'
    QString DataDir() const { return work_ + "Data/"; }
    QString NodeDir(int n) const { return DataDir() + QString("User%1.DB").arg(n); }

    // Node n named name: folder from the templates, catalogue row, user.dat; GLOBAL gets the given values.
    void AddNode(int n, const QString& name, const QVariantMap& global = {{"QMX_VERS", 7}});
    // A node a program can generate whole: its system values for the cordless version qmx (5 or 7), one
    // shelf, one board at 1-2-31 and the registration subscriber 7999.
    void AddSmallGeneratableNode(int n, const QString& name, int qmx);
    // Only the catalogue row / only the folder.
    void AddCatalogueRow(int n, const QString& name);
    void AddNodeFolder(int n, const QString& name, const QVariantMap& global = {{"QMX_VERS", 7}},
                       const QString& folderName = QString());
    // Network n named name: its folder from the templates, net.dat and its catalogue row; members as
    // "name=number:status" (status 1 when left out). Returns the folder.
    QString AddNetwork(int n, const QString& name, const QStringList& members = {});
    // Catalogue rows as "name=n", in key order.
    QStringList CatalogueRows() const;
    // Runs a statement in node n.
    void ExecIn(int n, const QString& sql, const QVariantList& params = {});
    QVariant ValueIn(int n, const QString& sql, const QVariantList& params = {});

private:
    TestEnvironment env_;
    QString work_;
};

} // namespace cordavo::test
