#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <set>

namespace relquill {

class MessageBoxes;
class PostWindow;
class RecoveryFolder;
class ReleaseForm;
struct RecoveryRecord;

// Keeps what the member typed safe from a crash: a while after the last change, every modified
// Release form and an edited post are written to the recovery folder; a form that is saved, closed or
// unloaded loses its file, and a clean end removes them all. At the next start after a crash it
// offers back what was left.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 2000;        // after the last change
    static constexpr int kLongestWaitMs = 10000; // however long the typing goes on

    explicit RecoveryKeeper(RecoveryFolder& folder, QObject* parent = nullptr);
    // Without a clean end, what is still waiting is written before the keeper goes.
    ~RecoveryKeeper() override;

    void watchForm(ReleaseForm* form);
    void watchPost(PostWindow* post);

    QTimer& timer() { return m_timer; }
    // What the timer runs.
    void writeChanges();
    // The program ends cleanly: nothing is kept.
    void endCleanly();

    // At start: asks "Восстановить несохранённые релизы (N)?" when a program that did not end cleanly
    // left work behind, and hands the records to `restore` on Yes: the newest forms first, then the
    // newest post. At most kMostOffered are offered; the question says how many more there are, and
    // those stay for a later start (so do older posts: one Post window takes one). A release file a
    // record names is handed on only when it is a trustworthy one (see withTrustedReleaseFile).
    // Returns the number offered.
    static constexpr int kMostOffered = 20;
    int offerLeftBehind(MessageBoxes& boxes, const std::function<void(const RecoveryRecord&)>& restore);

private:
    void changed();
    void formSettled(ReleaseForm* form);
    void formGone(ReleaseForm* form);

    RecoveryFolder& m_folder;
    QTimer m_timer;
    QElapsedTimer m_waiting; // since the first change not yet written
    std::map<ReleaseForm*, QString> m_names;
    std::set<ReleaseForm*> m_pending;
    PostWindow* m_post = nullptr;
    bool m_postPending = false;
    bool m_ended = false;
    int m_nextNumber = 1;
};

} // namespace relquill
