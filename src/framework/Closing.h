#pragma once

// The program is ending. The tray window's one closing path sets this once; from then on message
// dialogs answer without showing, the wait window closes without its question, the dispatcher starts
// no further section and nested waits end as soon as their jobs have stopped.

#include <QObject>
#include <chrono>

namespace telvaran {

// How long the program waits for its jobs to stop before it ends anyway.
inline constexpr std::chrono::seconds ClosingLimit{10};

class ProgramClosing : public QObject {
    Q_OBJECT

public:
    static ProgramClosing& instance();

    static bool IsClosing();
    // Sets the mark and tells the listeners once; later calls do nothing. Main thread.
    static void Begin();
    // Tests that close and reuse the same process.
    static void ResetForTests();

signals:
    void Started();

private:
    ProgramClosing() = default;
};

} // namespace telvaran
