// MessageBoxW and MessageBeep on the headless desktop: each call is recorded, and a box
// answers what the test set, or by default the box's default button (what Enter would
// choose), which is IDOK for MB_OK.
#include <mutex>
#include <string>

#include "qdwin/test_user.h"
#include "qdwin/user.h"

namespace {

// The record of boxes and beeps. Guarded by `mutex`.
struct Recorder {
  std::mutex mutex;
  UINT boxes = 0;
  std::u16string text;
  std::u16string caption;
  UINT style = 0;
  HWND owner = nullptr;
  int answer = 0;
  UINT beeps = 0;
  UINT last_beep = 0;
};

// The recorder is allocated on the first call and never deleted, so a call made late in process
// exit still finds a live mutex. The language makes racing first calls construct it once.
Recorder& Log() {
  static auto* log = new Recorder();
  return *log;
}

// Rows follow the MB_ button-set value and columns the default-button number; a set with fewer
// than three buttons repeats its last one. MB_YESNO | MB_DEFBUTTON2 is 0x104: kind 4, index 0x100
// >> 8 = 1, so IDNO. A kind beyond the table gives IDOK, and a fourth-button default is read as
// the third.
int DefaultButton(UINT type) {
  static constexpr int kButtons[][3] = {
      {IDOK, IDOK, IDOK},          {IDOK, IDCANCEL, IDCANCEL},  {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},     {IDYES, IDNO, IDNO},         {IDRETRY, IDCANCEL, IDCANCEL},
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
  };
  UINT kind = type & MB_TYPEMASK;
  if (kind >= sizeof kButtons / sizeof kButtons[0]) return IDOK;
  UINT index = (type & MB_DEFMASK) >> 8;
  return kButtons[kind][index > 2 ? 2 : index];
}

}  // namespace

// Returns at once without waiting for input. A null text is recorded as empty and a null caption
// as "Error", the title Windows shows in that case.
QDWIN_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  Recorder& log = Log();
  std::lock_guard<std::mutex> lock(log.mutex);
  ++log.boxes;
  log.text = text ? text : u"";
  log.caption = caption ? caption : u"Error";
  log.style = type;
  log.owner = owner;
  return log.answer ? log.answer : DefaultButton(type);
}

QDWIN_API BOOL MessageBeep(UINT type) {
  Recorder& log = Log();
  std::lock_guard<std::mutex> lock(log.mutex);
  ++log.beeps;
  log.last_beep = type;
  return TRUE;
}

QDWIN_API UINT QdTestMessageBoxCount(void) {
  std::lock_guard<std::mutex> lock(Log().mutex);
  return Log().boxes;
}

QDWIN_API LPCWSTR QdTestLastMessageBoxText(void) {
  std::lock_guard<std::mutex> lock(Log().mutex);
  return Log().text.c_str();
}

QDWIN_API LPCWSTR QdTestLastMessageBoxCaption(void) {
  std::lock_guard<std::mutex> lock(Log().mutex);
  return Log().caption.c_str();
}

QDWIN_API UINT QdTestLastMessageBoxStyle(void) {
  std::lock_guard<std::mutex> lock(Log().mutex);
  return Log().style;
}

QDWIN_API HWND QdTestLastMessageBoxOwner(void) {
  std::lock_guard<std::mutex> lock(Log().mutex);
  return Log().owner;
}

// The answer holds for each later box until it is set again; 0 goes back to the default button,
// since no button id is 0.
QDWIN_API void QdTestSetMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(Log().mutex);
  Log().answer = answer;
}

// Clears what was recorded but leaves the configured answer in force.
QDWIN_API void QdTestResetMessageBoxes(void) {
  Recorder& log = Log();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.boxes = 0;
  log.text.clear();
  log.caption.clear();
  log.style = 0;
  log.owner = nullptr;
  log.beeps = 0;
  log.last_beep = 0;
}

QDWIN_API UINT QdTestBeepCount(void) {
  std::lock_guard<std::mutex> lock(Log().mutex);
  return Log().beeps;
}

QDWIN_API UINT QdTestLastBeep(void) {
  std::lock_guard<std::mutex> lock(Log().mutex);
  return Log().last_beep;
}
