/*
 * Keeps the system screens that are up in one process-wide list, in the order they were shown, the
 * last on top. ShowSystemScreen appends a screen and hands out the id by which the update, hide
 * and answer functions find it again through Find. An id that is not up is ignored, or reported as
 * false by AnswerSystemScreen. Answering does not itself take the screen down: that needs a call
 * of HideSystemScreen.
 */
#include "Platform/uikit/SystemScreenStack.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
struct Stack
{
    std::vector<SystemScreen> screens;
    int next = 0;
};

Stack& Screens()
{
    static Stack stack;
    return stack;
}

std::vector<SystemScreen>::iterator Find(int id)
{
    std::vector<SystemScreen>& screens = Screens().screens;
    return std::find_if(screens.begin(), screens.end(), [id](const SystemScreen& screen) { return screen.id == id; });
}
} // namespace

const char* SystemScreenKindName(SystemScreenKind kind)
{
    switch (kind)
    {
    case kSystemScreenAlert: return "alert";
    case kSystemScreenPhotoPicker: return "photo picker";
    case kSystemScreenMailComposer: return "mail composer";
    case kSystemScreenStorePage: return "store page";
    case kSystemScreenNotificationBanner: return "notification banner";
    }
    return "";
}

int ShowSystemScreen(const SystemScreenContent& content, std::function<void(const SystemScreenTap&)> answer)
{
    Stack& stack = Screens();
    SystemScreen screen;
    screen.id = ++stack.next;
    screen.content = content;
    screen.answer = std::move(answer);
    stack.screens.push_back(std::move(screen));
    LogString(std::string("system screen up: ") + SystemScreenKindName(content.kind));
    return stack.next;
}

void UpdateSystemScreen(int id, const SystemScreenContent& content)
{
    auto screen = Find(id);
    // The screen keeps its id, its answer and its place in the order.
    if (screen != Screens().screens.end())
        screen->content = content;
}

void HideSystemScreen(int id)
{
    auto screen = Find(id);
    if (screen == Screens().screens.end())
        return;
    // Read before the erase, which destroys the screen that holds it.
    const SystemScreenKind kind = screen->content.kind;
    Screens().screens.erase(screen);
    LogString(std::string("system screen down: ") + SystemScreenKindName(kind));
}

const std::vector<SystemScreen>& SystemScreensUp()
{
    // This is the live list itself: showing or hiding a screen while walking through it
    // invalidates the iterators.
    return Screens().screens;
}

bool IsModalSystemScreenUp()
{
    const std::vector<SystemScreen>& screens = Screens().screens;
    return std::any_of(screens.begin(), screens.end(), [](const SystemScreen& screen) {
        return screen.content.kind != kSystemScreenNotificationBanner;
    });
}

bool TopSystemScreenKind(SystemScreenKind* kind)
{
    if (Screens().screens.empty())
        return false;
    *kind = Screens().screens.back().content.kind;
    return true;
}

bool AnswerSystemScreen(int id, const SystemScreenTap& tap)
{
    auto screen = Find(id);
    if (screen == Screens().screens.end())
        return false;
    // A copy: the answer takes the screen down and may put another up.
    const std::function<void(const SystemScreenTap&)> answer = screen->answer;
    // The iterator must not be used after this call, as the list may have changed. A screen
    // without an answer still counts as answered.
    if (answer)
        answer(tap);
    return true;
}
