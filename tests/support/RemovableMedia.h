#pragma once
#include "support/ScriptedUserInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo::test {

// Node or network info file (user.dat, net.dat) naming the database.
void WriteInfoFile(const QString& folder, const QString& file, const QString& name);
// Network 12 "Ring" with members Ost (4) and West (5) in folder (with trailing '/'); without West a member is
// missing.
void WriteRingNetwork(const QString& folder, bool withWest = true);

// Removable media: folders <root>/media/<k>; the mount point is a link the user "changes" when asked. Saving
// takes a fresh medium at every prompt; reading inserts the media in readOrder, one per prompt (Cancel when
// none is left). Asked to go on with n media, the answer is Yes.
class MediaUserInterface : public ScriptedUserInterface {
public:
    explicit MediaUserInterface(const QString& root);
    QString Mount() const { return root_ + "/mount"; }
    void mount(int k);
    // Backups into the mount point go to media of this capacity.
    void Use(qint64 capacity) const;
    QList<int> readOrder;
    QStringList prompts;
    int ShowMessage(const MessageRequest& request) override;

private:
    QString root_;
};

class NodeStoreFixture;
// Nodes Gross (1) and Klein (2) of which only Klein fits the medium in the mount, which holds a file already.
void PrepareMediumInUse(NodeStoreFixture& fx, const MediaUserInterface& ui);

} // namespace cordavo::test
