#pragma once

#include <vector>

namespace relquill {

class MessageBoxes;
class PostWindow;
class ReleaseForm;

// The question "выйти" asks. With nothing unsaved it is the plain "Выйти?" (Yes, No). With modified
// Release forms or an edited post it names them all in one box: "Сохранить" saves each modified
// release in turn (a cancelled save keeps the program running), "Не сохранять" gives the changes up,
// "Отмена" stays; with only an edited post, Yes and No. True when the program is to end; by then
// nothing counts as unsaved, so no form asks again while the windows close.
bool askBeforeExit(MessageBoxes& boxes, const std::vector<ReleaseForm*>& forms, PostWindow* post);

} // namespace relquill
