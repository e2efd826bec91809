/*
 * Follows change signals from the release forms and the post window and turns them into queued
 * writes and removals in the recovery folder. A change marks its source as pending and starts a
 * timer; when it fires, writeChanges() writes what is still modified and removes the file of what
 * is not. offerLeftBehind() works the other way, handing records of ended runs back through a
 * callback. After endCleanly() nothing more is written.
 */
#include "shell/recovery_keeper.h"

#include "core/recovery_record.h"
#include "generator/release_form.h"
#include "platform/message_boxes.h"
#include "post/post_window.h"
#include "shell/recovery_folder.h"
#include "shell/recovery_release_file.h"

#include <optional>
#include <utility>
#include <vector>

namespace relquill {

namespace {

const QString kPostName = QStringLiteral("post.rqr");

QString offerQuestion(int offered, int left) {
    QString question = QStringLiteral("Восстановить несохранённые релизы (%1)?").arg(offered);
    if (left > 0)
        question += QStringLiteral("\n(ещё %1 не показано: они останутся до следующего запуска)").arg(left);
    return question;
}

} // namespace

RecoveryKeeper::RecoveryKeeper(RecoveryFolder& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPauseMs);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::writeChanges);
}

// The folder must outlive the keeper, since this may still queue writes in it.
RecoveryKeeper::~RecoveryKeeper() {
    if (!m_ended)
        writeChanges();
}

void RecoveryKeeper::watchForm(ReleaseForm* form) {
    m_names[form] =
        QStringLiteral("form-%1.rqr").arg(m_nextNumber++, 4, 10, QLatin1Char('0')); // in opening order
    connect(form, &ReleaseForm::changed, this, [this, form] {
        m_pending.insert(form);
        changed();
    });
    connect(form, &ReleaseForm::settled, this, [this, form] { formSettled(form); });
    connect(form, &QObject::destroyed, this, [this, form] { formGone(form); });
}

void RecoveryKeeper::watchPost(PostWindow* post) {
    m_post = post;
    connect(post, &PostWindow::changed, this, [this] {
        m_postPending = true;
        changed();
    });
    connect(post, &QObject::destroyed, this, [this] {
        m_post = nullptr;
        m_postPending = false;
    });
}

// Written a pause after the last change, and at the latest a while after the first one.
void RecoveryKeeper::changed() {
    if (m_ended)
        return;
    // With a change every second from 0 s, the timer restarts up to 9 s; the change at 10 s leaves
    // it alone, so it fires at 11 s.
    if (!m_timer.isActive())
        m_waiting.start();
    else if (m_waiting.elapsed() >= kLongestWaitMs)
        return;
    m_timer.start();
}

void RecoveryKeeper::writeChanges() {
    // This is also called directly, so a timer still running is stopped to avoid a needless second
    // pass.
    m_timer.stop();
    if (m_ended)
        return;
    for (ReleaseForm* form : m_pending) {
        if (form->isModified())
            m_folder.write(m_names[form], form->recoveryRecord());
        else
            m_folder.remove(m_names[form]);
    }
    m_pending.clear();
    if (m_postPending && m_post) {
        if (m_post->isEdited())
            m_folder.write(kPostName, m_post->recoveryRecord());
        else
            m_folder.remove(kPostName);
    }
    m_postPending = false;
}

void RecoveryKeeper::formSettled(ReleaseForm* form) {
    m_pending.erase(form);
    // Runs after any write of this form already queued, so that write cannot bring the file back.
    m_folder.remove(m_names[form]);
}

// Unloaded: called from the form's QObject destructor, so the form is only a key here.
void RecoveryKeeper::formGone(ReleaseForm* form) {
    m_pending.erase(form);
    if (const auto it = m_names.find(form); it != m_names.end()) {
        if (!m_ended)
            m_folder.remove(it->second);
        m_names.erase(it);
    }
}

void RecoveryKeeper::endCleanly() {
    // Set first, so that forms changed or destroyed during the rest of the shutdown queue nothing
    // more.
    m_ended = true;
    m_timer.stop();
    m_pending.clear();
    m_postPending = false;
    m_folder.removeAll();
}

int RecoveryKeeper::offerLeftBehind(MessageBoxes& boxes,
                                    const std::function<void(const RecoveryRecord&)>& restore) {
    RecoveryFolder::Found found = m_folder.claimLeftBehind(kMostOffered);
    // Newest first as found; forms, then the post, which comes in front of them.
    std::vector<RecoveryRecord> offered;
    std::optional<RecoveryRecord> post;
    QStringList kept;
    // From 17 forms and 3 posts with 4 records unread, 18 are offered and `left` becomes 6: the 4
    // unread and the 2 older posts.
    int left = found.leftOver;
    for (RecoveryFolder::Left& item : found.records) {
        if (item.record.kind == RecoveryRecord::Kind::Form) {
            offered.push_back(withTrustedReleaseFile(std::move(item.record)));
        } else if (!post) {
            post = std::move(item.record);
        } else {
            kept << item.path;
            ++left;
        }
    }
    if (post)
        offered.push_back(std::move(*post));
    const int count = static_cast<int>(offered.size());
    if (count > 0 && boxes.askYesNo(offerQuestion(count, left), QStringLiteral("relquill"),
                                    MessageBoxes::Icon::Question)) {
        for (const RecoveryRecord& record : offered)
            restore(record);
        // What came back is kept from here on under this program's own files.
        writeChanges();
    }
    // Queued after the writes above on the same worker, so restored work is written under its new
    // name before the old copy goes. After a No, the offered records are deleted as well.
    m_folder.releaseClaimed(kept);
    return count;
}

} // namespace relquill
