/*
 * Prints a document to a PDF and checks what came out. PrintToPdf names the spool folder, sends
 * the request, recognises the job's file by a change in the last print file's name, moves it and
 * lets Inspect complete the report. The spool folder is an environment variable, so it holds for
 * the whole process and stays set afterwards.
 */
#include "hostkit/pdf_print.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "qd34.h"
#include "qdwin/test_gdi.h"

namespace host {
namespace {

constexpr const char16_t* kJobName = u"wrenfold book";

std::string LastPrintFile() {
  // The first call only asks for the length; the buffer has one byte more for the terminator,
  // which the last resize drops.
  const int length = QdTestGetLastPrintFile(nullptr, 0);
  if (length <= 0) return "";
  std::string path(static_cast<size_t>(length) + 1, '\0');
  (void)QdTestGetLastPrintFile(path.data(), length + 1);
  path.resize(static_cast<size_t>(length));
  return path;
}

// Page objects ("/Type /Page", not "/Type /Pages") in the file's text.
int32_t CountPdfPages(const std::string& bytes) {
  static const std::string kPage = "/Type /Page";
  int32_t pages = 0;
  for (size_t at = bytes.find(kPage); at != std::string::npos; at = bytes.find(kPage, at + kPage.size())) {
    const size_t next = at + kPage.size();
    if (next >= bytes.size() || bytes[next] != 's') ++pages;
  }
  return pages;
}

bool ReadWhole(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void Inspect(PrintReport* report) {
  std::string bytes;
  // The printed flag is set last, so each early return leaves it false with the problem named.
  if (!ReadWhole(report->pdf_path, &bytes)) {
    report->problem = "the PDF cannot be read back";
    return;
  }
  report->pdf_bytes = static_cast<int64_t>(bytes.size());
  if (bytes.rfind("%PDF-", 0) != 0) {
    report->problem = "the printed file is not a PDF";
    return;
  }
  report->pdf_pages = CountPdfPages(bytes);
  report->printed = true;
}

}  // namespace

PrintReport PrintToPdf(const ComponentLibrary& library, HWND editor, int32_t pages, const std::string& spool_folder,
                       const std::string& pdf_path) {
  PrintReport report;
  report.pages_asked = pages;
  // The spooler reads the folder when the job starts.
  setenv("QDWIN_SPOOL_DIR", spool_folder.c_str(), 1);
  // Taken before the request, since an earlier job's file could otherwise pass for this one's.
  const std::string before = LastPrintFile();
  QDPRINTREQUEST request = {};
  request.document_name = kJobName;
  request.show_dialog = 0;
  request.first_page = 1;
  request.last_page = pages;
  request.copies = 1;
  request.zoom = 100;
  request.device = nullptr;
  if (SendMessageW(editor, QDM_PRINT, 0, reinterpret_cast<LPARAM>(&request)) != 1) {
    report.error = library.TakeError();
    report.problem = "QDM_PRINT failed";
    return report;
  }
  const std::string spooled = LastPrintFile();
  if (spooled.empty() || spooled == before) {
    report.problem = "the printer wrote no file";
    return report;
  }
  std::error_code error;
  std::filesystem::rename(spooled, pdf_path, error);
  // A rename can fail, for example between file systems; the report then names the spooled file,
  // and Inspect reads it there.
  report.pdf_path = error ? spooled : pdf_path;
  Inspect(&report);
  return report;
}

}  // namespace host
