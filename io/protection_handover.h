// Protection across native loads and saves.
//
// A load: the stored protection flags and password data of the image's trailer are handed to
// the control after a replacing load. The control always takes them back, whatever settings
// the caller gave (none, or settings that do not ask for the stored data): a protected
// document never opens unprotected because of how it was loaded. Only the caller's offered
// password, when it matches, opens it without protection. The stored data is consumed by the
// load in every case.
//
// A save: the control's password goes into the settings the writer gets, for the span of the
// save; a request without settings gets a default record, so that a protected document never
// saves as an unprotected one.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "io/filter_settings.h"
#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The settings a native read fills: the caller's (or a default record when it gave none),
// with the stored protection data asked for during the read.
class LoadSettings {
 public:
  LoadSettings(HWND window, const CEditorInstance* instance, DocumentSettings* caller);
  ~LoadSettings();
  LoadSettings(const LoadSettings&) = delete;
  LoadSettings& operator=(const LoadSettings&) = delete;

  DocumentSettings* get() const { return settings_; }
  // After a successful read: protection on with the stored data unless the offered
  // password opens the document.
  void HandOver(HWND window, CEditorInstance* instance);

 private:
  DocumentSettings fallback_{};
  DocumentSettings* settings_ = nullptr;
  bool asked_ = false;  // the stored-data flag was set for the read only
};

// The settings a native save writes with, carrying the control's password when the caller's
// settings offer none.
class SaveSettings {
 public:
  SaveSettings(CEditorInstance* instance, DocumentSettings* caller);
  ~SaveSettings();
  SaveSettings(const SaveSettings&) = delete;
  SaveSettings& operator=(const SaveSettings&) = delete;

  // Whether the control keeps a password that the settings offer none in place of.
  bool Wanted() const;
  // Points the settings at the control's password, in the form the control keeps it, and
  // names its scheme in the stored flags; the pointer goes back to empty at the end.
  [[nodiscard]] ErrorCode Carry();
  const DocumentSettings* get() const { return settings_; }

 private:
  CEditorInstance* instance_;
  DocumentSettings fallback_{};
  DocumentSettings* settings_ = nullptr;
  void* text_ = nullptr;
};

// The protection of the document a load replaces, for the case that the load fails and the
// previous document is put back: it comes back protected as it was, with its password.
class PreviousProtection {
 public:
  explicit PreviousProtection(const CEditorInstance* instance);
  ~PreviousProtection();
  PreviousProtection(const PreviousProtection&) = delete;
  PreviousProtection& operator=(const PreviousProtection&) = delete;

  void Restore(HWND window, CEditorInstance* instance);

 private:
  bool protected_ = false;
  uint16_t permissions_ = 0;
  HGLOBAL password_ = nullptr;  // a copy of the kept password, zeroed when freed
};

}  // namespace qd
