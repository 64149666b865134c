#pragma once
#include "core/base/Settings.h"

#include <QRect>
#include <QString>
#include <functional>
#include <memory>

namespace cordavo {

class TVer;

// A line of the start-up trace while /TRACE is set.
void StartTrace(const QString& text);
// The screen the main window is placed on.
QRect MainScreenRect();

// The program's start-up and shutdown work that needs no window: the trace log and the language, the
// settings file, the protocol folder, the version lists, the first start of the data folder, the trace
// points. The main window runs it with its first show; an unattended run without a window runs it alone, and
// a window made later in that run takes it over as done.
class MainStart {
public:
    MainStart();
    ~MainStart();
    MainStart(const MainStart&) = delete;
    MainStart& operator=(const MainStart&) = delete;

    // What the window shows at the steps of the first show; an empty step shows nothing (no window).
    struct Window {
        std::function<void()> StartState;               // the start state, after the settings' defaults
        std::function<void(MainSettings&)> PlaceWindow; // the settings just read
        std::function<void(const QString&)> ShowStatus; // while the data folder is set up; empty: done
        std::function<void(const QString& title)> ShowTitle;
        std::function<void()> ShowSendMode; // the batches go out as a link macro
        QString Handle;                     // for the trace
    };

    // Once per process: the trace log (caption: the window's caption so far) and the language of the run.
    void Create(const QString& caption);
    bool Created() const { return created_; }
    // The first show's work, then runLaunchFile queued. False when the data folder could not be set up
    // (reported); an unattended run still runs then, so that it ends and says why.
    bool FirstShow(const Window& window, const std::function<void()>& runLaunchFile);
    bool FirstShown() const { return firstShown_; }

    // The settings as last read; apply (may be empty) sees them before the batch runner's size is fitted.
    void ReadIni(const std::function<void(MainSettings&)>& apply);
    // Writes the settings; fromWindow (may be empty) puts in what the window shows.
    void WriteIni(const std::function<void(MainSettings&)>& fromWindow);
    // The shutdown save (once per process: the caller keeps count).
    void SaveStateOnExit(const std::function<void(MainSettings&)>& fromWindow);

    const MainSettings& Settings() const { return settings_; }
    QString Title() const { return programTitle_; } // the caption without a database
    const TVer* VersionLists() const { return versionLists_.get(); }

private:
    bool created_ = false;
    bool firstShown_ = false;
    MainSettings settings_;
    QString programTitle_;
    std::unique_ptr<TVer> versionLists_;
};

} // namespace cordavo
