#pragma once

#include <vector>

namespace relquill {

class MessageBoxes;
class PostWindow;
class ReleaseForm;

// The question "выйти" asks. With nothing unsaved it is the plain "Выйти?" (Yes, No). With modified
// Release forms or an edited post it names them all in one box: "Сохранить" saves each modified
// release in turn, an edited post with the release it was generated from (`postForm`, which holds it;
// a cancelled save keeps the program running), "Не сохранять" gives the changes up, "Отмена" stays.
// An edited post of no release cannot be saved: it is only given up after a Yes to a question saying
// so. True when the program is to end; by then nothing counts as unsaved, so no form asks again while
// the windows close.
bool askBeforeExit(MessageBoxes& boxes, const std::vector<ReleaseForm*>& forms, PostWindow* post,
                   ReleaseForm* postForm = nullptr);

} // namespace relquill
