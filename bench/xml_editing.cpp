// XML editing mode at 100 and 10,000 elements:
//   xml_rebuild_sync   the element entries rebuilt from the DOM and the text written back
//                      into it, on a bare store document bound to a DOM document;
//   libxml2_parse      libxml2 parsing the same XML, the baseline: the goal is that rebuild
//                      and write-back together take no longer than the parse;
//   xml_typing         a character typed into an element of a bound editor window, through
//                      the whole road (the XML filter, the entries kept in step, layout); the
//                      goal is that 10,000 elements type within 2x of 100.
// Each run checks its answer.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "qd34.h"
#include "qdwin/msxml.h"
#include "qdwin/windows.h"
#include "support/store_document.h"
#include "xml/xml_document_state.h"

namespace bench {
namespace {

// The count is fixed because the element's text grows with every typed character. With 2,000 at
// both sizes, the average time covers the same range of text lengths.
constexpr int kTypedCharacters = 2000;

std::string ElementText(int i) { return "Element number " + std::to_string(i) + " of the document"; }

// Deterministic, so each benchmark sees the same bytes for the same count. One element gives the
// declaration, the opening doc line, one indented para line numbered 0 and the closing doc line.
// The texts are plain ASCII, so nothing needs escaping and widening byte by byte is enough later
// on.
std::string MakeXml(int elements) {
  std::string xml = "<?xml version=\"1.0\"?>\n<doc>\n";
  for (int i = 0; i < elements; ++i) xml += "  <para>" + ElementText(i) + "</para>\n";
  return xml + "</doc>\n";
}

// A store document holding the elements' texts, bound to a DOM document of the same XML.
class BoundStore {
 public:
  // Fills the store first and binds last. If the DOM document cannot be created, the constructor
  // returns with state_.document null and xml_state unset, a state the destructor copes with.
  explicit BoundStore(int elements) : xml_(MakeXml(elements)) {
    for (int i = 0; i < elements; ++i) {
      const std::string text = ElementText(i);
      std::u16string paragraph(text.begin(), text.end());
      paragraph += u'\n';
      // Fetched anew for each element, because the splits below may have added blocks and the next
      // text belongs at the end of the last one.
      qd::CTextBlock* block = store_.instance()->last_block;
      (void)qd::InsertDeleteText(store_.instance(), block, block->length, static_cast<int>(paragraph.size()),
                                 paragraph.data(), true, 0);
      while (qd::NeedsSplit(block) && qd::SplitTextBlock(store_.instance(), block) == qd::kOk) block = block->next;
    }
    (void)CoInitialize(nullptr);
    IXMLDOMDocument* document = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&document)))) {
      return;
    }
    // The parser gets a BSTR made from the same XML the store texts were generated for, so element
    // i in the DOM carries the text of paragraph i in the store.
    const std::u16string wide(xml_.begin(), xml_.end());
    BSTR text = SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    (void)document->loadXML(text, &loaded);
    SysFreeString(text);
    // The reference from CoCreateInstance passes to state_ without an AddRef; the destructor gives
    // it back.
    state_.document = document;
    store_.instance()->xml_state = &state_;
  }
  // The instance lets go of state_ before anything it points to goes away, and the DOM document is
  // released while COM is still initialised on this thread.
  ~BoundStore() {
    store_.instance()->xml_state = nullptr;
    if (state_.document != nullptr) state_.document->Release();
    CoUninitialize();
  }
  qd::CEditorInstance* instance() { return store_.instance(); }
  qd::XmlDocumentState* state() { return &state_; }
  const std::string& xml() const { return xml_; }
  // Sums the entries over the whole block chain, since the splits spread the elements over several
  // blocks.
  uint32_t Entries() {
    uint32_t n = 0;
    for (qd::CTextBlock* b = instance()->first_block; b != nullptr; b = b->next) n += b->element_count();
    return n;
  }

 private:
  std::string xml_;
  qd::bench::StoreDocument store_;
  qd::XmlDocumentState state_{};
};

void RebuildAndSync(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  BoundStore store(elements);
  for (auto _ : state) {
    // Building the store and the DOM stays outside the loop, so only the two steps are timed. The
    // rebuild comes first because the write-back works from the entries it makes.
    const qd::ErrorCode rebuilt = qd::LoadXmlIntoDocument(store.state(), store.instance(), false);
    const qd::ErrorCode synced = qd::SyncXmlTextToDom(store.state(), store.instance());
    if (rebuilt != qd::kOk || synced != qd::kOk) {
      // SkipWithError only marks the run; the loop has to be left by hand.
      state.SkipWithError("the rebuild or the write-back failed");
      return;
    }
  }
  // The expected sum counts the para elements alone: for 100 elements it is 100, not 101 with the
  // root. It is checked after the loop so that counting costs no measured time.
  if (store.Entries() != static_cast<uint32_t>(elements)) state.SkipWithError("the entries do not match the DOM");
  state.counters["elements"] = elements;
}

void Libxml2Parse(benchmark::State& state) {
  const std::string xml = MakeXml(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The input is parsed from memory with network access off, so no file or network time enters
    // the baseline.
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (doc == nullptr) {
      state.SkipWithError("libxml2 did not parse");
      return;
    }
    // Freed inside the loop, so the baseline includes releasing the tree and memory does not grow
    // with the iterations.
    xmlFreeDoc(doc);
  }
  state.counters["elements"] = static_cast<double>(state.range(0));
}

// One bound editor window per element count, kept for all runs.
class World {
 public:
  // Created at first use, so a run filtered to the other benchmarks never loads the component.
  static World& Get() {
    if (!world_) world_.reset(new World());
    return *world_;
  }
  static void Free() { world_.reset(); }
  // Opens and fills a window once per count and then hands out the kept one. The pointer stays
  // owned by the map and is valid until Free. A failure leaves its reason in why_ and stores
  // nothing, so a later call tries again.
  host::EditorSession* Session(int elements) {
    auto found = sessions_.find(elements);
    if (found != sessions_.end()) return found->second.get();
    if (!library_) return nullptr;
    std::unique_ptr<host::EditorSession> session = host::EditorSession::Open(*library_, &why_);
    if (!session) return nullptr;
    session->ShowWhole(host::ViewKind::kPageView);
    const std::string xml = MakeXml(elements);
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = 12;
    // This address and that of settings below point at locals, so the load must be done with both
    // when SendMessageW returns.
    request.memory = reinterpret_cast<ULONGLONG>(xml.c_str());
    uint8_t settings[514] = {};
    const uint16_t version = 1800;
    // The version fills the first two bytes of the block; memcpy avoids writing through a byte
    // array that may not be aligned for uint16_t.
    std::memcpy(settings, &version, sizeof(version));
    request.settings = reinterpret_cast<ULONGLONG>(settings);
    HWND editor = session->editor();
    // A load that answers 1 is not enough: without active XML mode the typing would bypass the
    // entries this benchmark measures.
    if (SendMessageW(editor, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)) != 1 ||
        SendMessageW(editor, QDM_XMLISACTIVE, 0, 0) != 1) {
      why_ = "the XML did not load (is the XML filter stand-in beside the component?)";
      return nullptr;
    }
    return (sessions_[elements] = std::move(session)).get();
  }
  const std::string& why() const { return why_; }
  ~World() {
    // The sessions were opened from the library, so they close before it is dropped.
    sessions_.clear();
    library_.reset();
  }

 private:
  World() { library_ = host::ComponentLibrary::Load(&why_); }

  static inline std::unique_ptr<World> world_;
  std::string why_;
  std::unique_ptr<host::ComponentLibrary> library_;
  std::map<int, std::unique_ptr<host::EditorSession>> sessions_;
};

void TypeIntoElement(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  host::EditorSession* session = World::Get().Session(elements);
  if (session == nullptr) {
    state.SkipWithError(("no bound editor window: " + World::Get().why()).c_str());
    return;
  }
  HWND editor = session->editor();
  // A new empty element after the middle one, with the caret in it (flags: no placeholder,
  // caret at the start).
  QDXMLELEMENTREQUEST middle{};
  middle.size = 32;
  middle.placement = 2;
  middle.number = static_cast<DWORD>(elements / 2);
  middle.name = u"para";
  middle.flags = 3;
  if (SendMessageW(editor, QDM_XMLINSERTELEMENT, 0, reinterpret_cast<LPARAM>(&middle)) != 2) {
    state.SkipWithError("the element to type into was not inserted");
    return;
  }
  // The insertion went after element elements / 2, so the new one is next: with 100 elements,
  // after 50 comes 51. The same request then serves to read its text back.
  middle.number += 1;
  // Taken after the insertion, so the later difference counts typed characters alone.
  const int32_t before = session->DocumentLength();
  for (auto _ : state) {
    (void)SendMessageW(editor, QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"x"));
    // Painting and the posted messages belong to the timed step; otherwise work caused by one
    // character could be left over or land in the next.
    UpdateWindow(editor);
    host::DispatchPostedMessages();
  }
  // The session is kept for later runs, so the undo entries of this typing are dropped, outside
  // the timed loop.
  session->ClearUndo();
  const BSTR text = reinterpret_cast<BSTR>(SendMessageW(editor, QDM_XMLGETELEMENTTEXT, 0, reinterpret_cast<LPARAM>(&middle)));
  // Both the document and the element must have grown by one per iteration, so characters landing
  // in another element fail the check.
  const bool right = session->DocumentLength() == before + static_cast<int32_t>(state.iterations()) &&
                     text != nullptr && SysStringLen(text) == state.iterations() && text[0] == u'x';
  SysFreeString(text);
  if (!right) state.SkipWithError("the characters did not arrive in the element");
  state.counters["elements"] = elements;
}

BENCHMARK(RebuildAndSync)->Name("xml_rebuild_sync")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Libxml2Parse)->Name("libxml2_parse")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(TypeIntoElement)
    ->Name("xml_typing")
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(kTypedCharacters)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  // Closes the windows and drops the component while main is still running instead of during
  // static destruction.
  bench::World::Free();
  benchmark::Shutdown();
  return 0;
}
