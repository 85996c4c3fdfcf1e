// The main job: a host program that loads the component the way any host does, through
// LoadLibraryW and GetProcAddress, creates an editor window under a window of its own,
// talks to it with messages and reports what it finds.
#include <cstdio>
#include <string>

#include "qd34.h"
#include "qdwin/windows.h"

namespace {

using VersionProc = int (*)();
using CreateProc = HWND (*)(HWND, UINT, const RECT*, const void*);

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
  return out;
}

HWND CreateHostWindow() {
  WNDCLASSEXW host = {};
  host.cbSize = sizeof(host);
  host.lpfnWndProc = HostProc;
  host.lpszClassName = u"WrenfoldHost";
  if (!RegisterClassExW(&host)) return nullptr;
  return CreateWindowExW(0, u"WrenfoldHost", u"wrenfold host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                         nullptr, nullptr);
}

int TalkToEditor(CreateProc create) {
  HWND parent = CreateHostWindow();
  if (!parent) {
    std::fprintf(stderr, "wrenfold_host: no host window\n");
    return 1;
  }
  const RECT rect = {10, 10, 610, 450};
  HWND editor = create(parent, 1, &rect, nullptr);
  if (!editor) {
    std::fprintf(stderr, "wrenfold_host: CreateWrenfoldW failed\n");
    DestroyWindow(parent);
    return 1;
  }
  std::printf("editor window created: QDM_IDENTIFY answers %ld\n",
              static_cast<long>(SendMessageW(editor, QDM_IDENTIFY, 0, 0)));
  const char16_t* text = u"Hello from the host.\nSecond paragraph.";
  SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  char16_t buffer[128] = {};
  const LRESULT length = SendMessageW(editor, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(buffer));
  std::printf("text read back (%ld characters): %s\n", static_cast<long>(length), Narrow(buffer).c_str());

  // Format the first paragraph: bold and centred.
  INT first_paragraph[2] = {0, 20};  // caret, anchor
  SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(first_paragraph));
  const LRESULT bold = SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x04, 0);
  const LRESULT centred = SendMessageW(editor, QDM_SETPARAALIGNMENT, 3, 0);
  std::printf("first paragraph bold (%s) and centred (%s); alignment reads %ld\n", bold == 2 ? "changed" : "unchanged",
              centred == 2 ? "changed" : "unchanged", static_cast<long>(SendMessageW(editor, QDM_GETPARAALIGNMENT, 0, 0)));
  INT page[2] = {};
  SendMessageW(editor, QDM_GETPAGESIZE, 0, reinterpret_cast<LPARAM>(page));
  std::printf("sections: %ld, page %d x %d twips\n", static_cast<long>(SendMessageW(editor, QDM_GETSECTIONCOUNT, 0, 0)),
              page[0], page[1]);
  DestroyWindow(editor);
  DestroyWindow(parent);
  UnregisterClassW(u"WrenfoldHost", nullptr);
  std::printf("editor window destroyed\n");
  return 0;
}

int Run() {
  HMODULE component = LoadLibraryW(u"qd34.dll");
  if (!component) {
    std::fprintf(stderr, "wrenfold_host: the component did not load (error %u)\n", GetLastError());
    return 1;
  }
  auto version = reinterpret_cast<VersionProc>(GetProcAddress(component, "QDGetVersion"));
  auto create = reinterpret_cast<CreateProc>(GetProcAddress(component, "CreateWrenfoldW"));
  if (!version || !create) {
    std::fprintf(stderr, "wrenfold_host: an export is missing\n");
    FreeLibrary(component);
    return 1;
  }
  std::printf("qd34 loaded: version %d\n", version());
  const int rc = TalkToEditor(create);
  FreeLibrary(component);
  std::printf("qd34 unloaded\n");
  return rc;
}

}  // namespace

int main() { return Run(); }
