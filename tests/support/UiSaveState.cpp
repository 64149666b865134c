/*
 * Passes the progress of a backup or reassembly to the installed user interface. SetBar begins the
 * progress, later calls update it and pick up a cancel, and Finish ends it, with begun_ guarding
 * against updates or an end without a begin. UiSaveStateScope registers the factory that makes
 * these displays.
 */
#include "support/UiSaveState.h"

#include "platform/ui/UserInterface.h"

namespace cordavo::test {

namespace {

class UiSaveState : public SaveStateDisplay {
public:
    // Ends a progress left open; after an earlier Finish this does nothing.
    ~UiSaveState() override { Finish(false); }
    void SetCaption(const QString& caption) override { caption_ = caption; }
    void SetNetLabel(const QString&) override {}
    void SetNet(const QString&) override {}
    void SetDiskLabel(const QString&) override {}
    void SetDisk(const QString&) override {}
    void SetState(const QString& text) override {
        state_ = text;
        update(text);
    }
    void SetBar(int position, int maximum) override {
        // A negative maximum keeps the range: SetBar(3, 10) followed by SetBar(4, -1) moves to 4
        // of 10 without a new begin.
        if (maximum >= 0 && (!begun_ || maximum != maximum_)) {
            maximum_ = maximum;
            Ui().BeginProgress(caption_, state_, maximum);
            begun_ = true;
        }
        position_ = position;
        update();
    }
    void SetLists(const QStringList&, const QStringList&) override {}
    bool CancelRequested() override {
        update();
        return cancelled_;
    }
    bool AskForMedium(const QString& caption, const QString& text) override {
        return Ui().ShowMessage(MediumPrompt(caption, text)) == BtnOk;
    }
    void Finish(bool) override {
        if (begun_) Ui().EndProgress();
        begun_ = false;
    }

private:
    void update(const QString& text = QString()) {
        // A cancel sticks, since nothing sets cancelled_ back.
        if (begun_ && !Ui().UpdateProgress(position_, text)) cancelled_ = true;
    }
    QString caption_, state_;
    int maximum_ = 0, position_ = 0;
    bool begun_ = false, cancelled_ = false;
};

} // namespace

UiSaveStateScope::UiSaveStateScope() {
    SetSaveStateDisplayFactory(
        [](bool) -> std::unique_ptr<SaveStateDisplay> { return std::make_unique<UiSaveState>(); });
}

UiSaveStateScope::~UiSaveStateScope() {
    SetSaveStateDisplayFactory({});
}

} // namespace cordavo::test
