/*
 * Implements the in-memory test machine. Each file and directory is a Node kept in nodes_ under a
 * key made by Key, and most path-taking calls go through Key, then Resolve to follow directory
 * links, then a look-up. Read streams share a file's byte buffer and its Readers counter, so the
 * counter's use count tells whether the file is held open. Writers swap in a new buffer instead of
 * changing the old one, so streams opened earlier keep what they read. Environment, registry and
 * installed products live in maps whose names are lowered so look-ups ignore case, while started
 * programs, message boxes and FileExists questions are appended to public vectors for tests to
 * inspect.
 */
#include "sysinfo/fake/fake_platform.h"

#include <algorithm>
#include <cstring>

#include "sysinfo/errors.h"

// Lowers one UTF-16 unit by fixed ranges only; anything outside them, including every unit above
// 0x17F, comes back unchanged.
char16_t FakeLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  // Latin-1 capitals sit 32 below their small letters, so 0xC9 becomes 0xE9; 0xD7 is left as it
  // is.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  // In this block a capital and its small letter are neighbours, capital first; the four excluded
  // units stay unchanged.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // In 0x139–0x148 and 0x179–0x17E the pairs start on odd codes, elsewhere on even ones: 0x100
    // becomes 0x101 and 0x139 becomes 0x13A, while 0x101 and 0x13A, already small, stay.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper ? (c % 2 == 1) : (c % 2 == 0)) return static_cast<char16_t>(c + 1);
  }
  return c;
}

namespace {

// Reads the file's bytes where they are; replacing or removing the file meanwhile does not
// change what an open stream reads.
class MemoryStream : public ReadStream {
public:
  // Both pointers are shared with the node: bytes keeps this snapshot alive after the node's
  // buffer is replaced, and holding readers raises its use count, which HeldOpen and Held read.
  MemoryStream(std::shared_ptr<const std::string> bytes, std::shared_ptr<const int> readers)
      : bytes_(std::move(bytes)), readers_(std::move(readers)) {}
  std::uint64_t Size() override { return bytes_->size(); }
  std::uint64_t Position() override { return position_; }
  // Seeking past the end is allowed; Read then returns 0.
  void Seek(std::uint64_t offset) override { position_ = offset; }
  std::size_t Read(void* buffer, std::size_t count) override {
    if (position_ >= bytes_->size()) return 0;
    // Copies at most what remains: with 10 bytes, position 8 and count 5, n is 2 and the position
    // becomes 10.
    const std::size_t n = std::min<std::uint64_t>(count, bytes_->size() - position_);
    std::memcpy(buffer, bytes_->data() + position_, n);
    position_ += n;
    return n;
  }

private:
  std::shared_ptr<const std::string> bytes_;
  std::shared_ptr<const int> readers_;  // marks the file held open while the stream lives
  std::uint64_t position_ = 0;
};

// A key without a backslash, such as the drive "c:", has the empty parent, which the adders take
// as nothing left to create.
std::u16string ParentOf(const std::u16string& key) {
  const auto slash = key.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::u16string() : key.substr(0, slash);
}

// Whether key lies directly in the directory whose key is parent: ParentOf(key) == parent,
// without making a string for every key a listing looks at.
bool IsChildOf(const std::u16string& key, const std::u16string& parent) {
  // For key "c:\a\b" and parent "c:\a" the last slash is at 4, equal to the parent's length, and
  // the first 4 units match; "c:\ab\x" fails because its slash is at 5.
  const auto slash = key.find_last_of(u'\\');
  if (slash == std::u16string::npos) return parent.empty();
  return slash == parent.size() && key.compare(0, slash, parent) == 0;
}

// Works on the path as written, so a node's Name keeps the caller's case; trailing backslashes go
// first, so "C:\Dir\" gives "Dir".
std::u16string LastComponent(const std::u16string& path) {
  std::u16string p = path;
  while (!p.empty() && p.back() == u'\\') p.pop_back();
  const auto slash = p.find_last_of(u'\\');
  return slash == std::u16string::npos ? p : p.substr(slash + 1);
}

// Windows-1252, the ANSI code page of a western machine.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

// AddDirectory's recursion makes C:, C:\Windows and C:\Windows\System32, so code under test finds
// these folders and variables without setup.
FakePlatform::FakePlatform() {
  AddDirectory(u"C:\\Windows\\System32");
  SetEnvironment(u"SystemDrive", u"C:");
  SetEnvironment(u"windir", u"C:\\Windows");
  SetEnvironment(u"SystemRoot", u"C:\\Windows");
  SetEnvironment(u"ProgramFiles", u"C:\\Program Files");
  SetEnvironment(u"CommonProgramFiles", u"C:\\Program Files\\Common Files");
  SetEnvironment(u"ProgramW6432", u"C:\\Program Files");
  SetEnvironment(u"CommonProgramW6432", u"C:\\Program Files\\Common Files");
}

// Each unit maps to exactly one unit, so the key is as long as the path minus trailing
// backslashes; the adders rely on this to cut the written path at the parent key's length.
std::u16string FakePlatform::Key(const std::u16string& path) {
  std::u16string key;
  key.reserve(path.size());
  for (char16_t c : path) key += FakeLower(c == u'/' ? u'\\' : c);
  while (!key.empty() && key.back() == u'\\') key.pop_back();
  return key;
}

std::u16string FakePlatform::Resolve(std::u16string key) const {
  // Until a link is added there is nothing to rewrite.
  if (!hasLinks_) return key;
  std::u16string current = std::move(key);
  // Like the system, give up after a bounded number of links.
  for (int hops = 0; hops < 64; ++hops) {
    bool replaced = false;
    // Tries each prefix ending before a backslash, shortest first, then the whole key; the first
    // that is a link is replaced by its target and the search restarts. With a link "c:\a" to
    // "d:\b", "c:\a\x" becomes "d:\b\x".
    for (std::size_t end = current.find(u'\\');; end = current.find(u'\\', end + 1)) {
      const std::size_t length = end == std::u16string::npos ? current.size() : end;
      const auto it = nodes_.find(current.substr(0, length));
      if (it != nodes_.end() && !it->second->LinkTarget.empty()) {
        current = it->second->LinkTarget + current.substr(length);
        replaced = true;
        break;
      }
      if (end == std::u16string::npos) break;
    }
    if (!replaced) return current;
  }
  // Sixty-four replacements without settling, as with two links leading to each other, give the
  // empty key.
  return {};
}

// Callers that pass paths here match them without regard to case, with either slash, and through
// links; nullptr when nothing is there.
FakePlatform::Node* FakePlatform::Find(const std::u16string& path) {
  const auto it = nodes_.find(Resolve(Key(path)));
  return it == nodes_.end() ? nullptr : it->second.get();
}

FakePlatform::Node& FakePlatform::Slot(const std::u16string& key) {
  // operator[] inserts an empty holder for a new key; an existing node comes back as it is, so
  // callers overwrite only the fields they set.
  NodeHolder& node = nodes_[key];
  if (!node) node = NodeHolder(std::make_unique<Node>());
  return *node;
}

void FakePlatform::AddDirectoryLink(const std::u16string& path, const std::u16string& target) {
  const std::u16string key = Key(path);
  const std::u16string parent = ParentOf(key);
  // An empty path or target adds nothing.
  if (key.empty() || Key(target).empty()) return;
  // Missing parents are made from the written prefix of path, whose length equals the parent
  // key's, so their names keep the caller's case.
  if (!parent.empty() && !nodes_.count(parent)) AddDirectory(path.substr(0, parent.size()));
  Node& node = Slot(key);
  node.Name = LastComponent(path);
  node.IsDirectory = true;
  // Stored as a key and not resolved, so the target may not exist yet.
  node.LinkTarget = Key(target);
  // Switches Resolve on for every later look-up.
  hasLinks_ = true;
}

void FakePlatform::AddDirectory(const std::u16string& path) {
  // Not passed through Resolve, so a directory added below a link is stored under the link's own
  // path.
  const std::u16string key = Key(path);
  if (key.empty()) return;
  const std::u16string parent = ParentOf(key);
  // AddDirectory("C:\A\B") on an empty machine recurses to make "C:", then "C:\A", then "C:\A\B".
  if (!parent.empty() && !nodes_.count(parent)) AddDirectory(path.substr(0, parent.size()));
  Node& node = Slot(key);
  node.Name = LastComponent(path);
  node.IsDirectory = true;
}

void FakePlatform::AddFile(const std::u16string& path, const std::string& bytes) {
  const std::u16string key = Key(path);
  const std::u16string parent = ParentOf(key);
  if (!parent.empty() && !nodes_.count(parent)) AddDirectory(path.substr(0, parent.size()));
  // Slot returns an existing node, so replacing a file keeps its lock, signature, version strings
  // and Readers.
  Node& node = Slot(key);
  node.Name = LastComponent(path);
  node.IsDirectory = false;
  // A fresh buffer, so streams opened before keep reading the old bytes.
  node.Bytes = std::make_shared<const std::string>(bytes);
}

void FakePlatform::Remove(const std::u16string& path) {
  const std::u16string key = Key(path);
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    // Matches the key and keys below it, where the unit after the prefix must be a backslash, so
    // removing "c:\a" leaves "c:\ab". No link is resolved and open streams do not prevent it.
    const bool below = it->first.size() > key.size() && it->first.compare(0, key.size(), key) == 0 &&
                       it->first[key.size()] == u'\\';
    // erase returns the next iterator, which keeps the loop valid while removing.
    it = (it->first == key || below) ? nodes_.erase(it) : std::next(it);
  }
}

void FakePlatform::LockForWriting(const std::u16string& path, bool locked) {
  // Does nothing when the path does not exist.
  if (Node* node = Find(path)) node->LockedForWriting = locked;
}

void FakePlatform::SetVersionStrings(const std::u16string& path, VersionStrings strings) {
  if (Node* node = Find(path)) node->Versions = std::make_shared<const VersionStrings>(std::move(strings));
}

void FakePlatform::SetEnvironment(const std::u16string& name, const std::u16string& value) {
  environment_[Key(name)] = value;
}

bool FakePlatform::FileExists(const std::u16string& path) {
  // Recorded as written and before the look-up, so questions about missing files show up too.
  AskedToExist.push_back(path);
  const Node* node = Find(path);
  return node && !node->IsDirectory;
}

std::unique_ptr<ReadStream> FakePlatform::OpenRead(const std::u16string& path) {
  const Node* node = Find(path);
  std::u16string reason;
  // Checked in this order: missing, a directory, then locked; each adds its own system message
  // after the common prefix.
  if (!node) reason = u"Das System kann die angegebene Datei nicht finden";
  else if (node->IsDirectory) reason = u"Zugriff verweigert";
  else if (node->LockedForWriting)
    reason = u"Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess verwendet wird";
  if (!reason.empty()) throw EFOpenError(u"Datei " + path + u" kann nicht geöffnet werden. " + reason);
  // A node without bytes yields an empty stream; passing Readers makes the file count as held open
  // until the stream is destroyed.
  return std::make_unique<MemoryStream>(node->Bytes ? node->Bytes : std::make_shared<const std::string>(),
                                        node->Readers);
}

// The stream is ignored; only SetSignature decides, and a missing file or one never set reads as
// default facts.
SignatureFacts FakePlatform::CheckSignature(ReadStream&, const std::u16string& path) {
  const Node* node = Find(path);
  return node && node->Signature ? *node->Signature : SignatureFacts{};
}

void FakePlatform::SetSignature(const std::u16string& path, SignatureFacts facts) {
  if (Node* node = Find(path)) node->Signature = std::make_shared<const SignatureFacts>(std::move(facts));
}

bool FakePlatform::HeldOpen(const std::u16string& path) {
  const Node* node = Find(path);
  // The node owns one reference and each open stream adds one, so a count of 3 means two streams.
  return node && node->Readers.use_count() > 1;
}

std::optional<std::vector<DirectoryEntry>> FakePlatform::ListDirectory(const std::u16string& directory) {
  // Resolved first, so listing a link lists its target's children.
  const std::u16string key = Resolve(Key(directory));
  const auto dir = nodes_.find(key);
  if (dir == nodes_.end() || !dir->second->IsDirectory) return std::nullopt;
  // Listed in the order of their keys, as a file system that keeps its directories sorted does.
  std::vector<const std::pair<const std::u16string, NodeHolder>*> children;
  for (const auto& entry : nodes_) {
    // Every node is checked, so each listing is one pass over the whole machine.
    if (IsChildOf(entry.first, key)) children.push_back(&entry);
  }
  // Sorted by key, that is by lower-case units, so "B.txt" comes before "c.txt" whatever case they
  // were written in.
  std::sort(children.begin(), children.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  // The two dot entries come first, as directories and not links.
  std::vector<DirectoryEntry> entries{{u".", true, false}, {u"..", true, false}};
  for (const auto* child : children) {
    const Node& node = *child->second;
    // The last field is true only for nodes made by AddDirectoryLink.
    entries.push_back({node.Name, node.IsDirectory, !node.LinkTarget.empty()});
  }
  return entries;
}

std::u16string FakePlatform::DirectoryIdentity(const std::u16string& path) {
  const Node* node = Find(path);
  // The resolved key, so two paths that reach one directory through links give the same identity;
  // empty for files and missing paths.
  return node && node->IsDirectory ? Resolve(Key(path)) : std::u16string();
}

VersionStrings FakePlatform::ReadVersionStrings(const std::u16string& path) {
  const Node* node = Find(path);
  return node && node->Versions ? *node->Versions : VersionStrings{};
}

std::optional<std::string> FakePlatform::FileBytes(const std::u16string& path) {
  const Node* node = Find(path);
  if (!node || node->IsDirectory) return std::nullopt;
  return node->Bytes ? *node->Bytes : std::string();
}

std::uint64_t FakePlatform::FileTimes(const std::u16string& path) {
  const Node* node = Find(path);
  return node && !node->IsDirectory ? node->Times : 0;
}

std::uint32_t FakePlatform::DriveType(const std::u16string& root) {
  // An empty root or a letter missing from DriveTypes gives 1; lowering the letter makes "C:\" and
  // "c:\" agree.
  if (root.empty()) return 1;
  const auto it = DriveTypes.find(FakeLower(root[0]));
  return it == DriveTypes.end() ? 1 : it->second;
}

void FakePlatform::MakeDirectory(const std::u16string& path) {
  const std::u16string key = Resolve(Key(path));
  const std::u16string parent = ParentOf(key);
  // A drive is never made, and like the system this makes one level only.
  if (parent.empty() || nodes_.count(key)) return;
  const auto up = nodes_.find(parent);
  // The parent must already be a directory; otherwise nothing happens and no error is raised.
  if (up == nodes_.end() || !up->second->IsDirectory) return;
  Node& node = Slot(key);
  node.Name = LastComponent(path);
  node.IsDirectory = true;
}

bool FakePlatform::FileInUse(const std::u16string& path) {
  const Node* node = Find(path);
  // A directory always counts as in use; a file does when locked or read by a live stream.
  return node && (node->IsDirectory || node->Held());
}

// Writes into the file's node; each write replaces the bytes that streams opened before see.
class FakePlatform::FileWriter : public WriteStream {
public:
  // Keeps the resolved key rather than a node pointer, and a reference to the machine, which must
  // outlive the writer.
  FileWriter(FakePlatform& machine, std::u16string key) : machine_(machine), key_(std::move(key)) {}
  std::size_t Write(const void* data, std::size_t count) override {
    // If the file was removed, renamed away or replaced by a directory, Write returns 0 and drops
    // the data.
    Node* node = Target();
    if (!node) return 0;
    // Old bytes plus new go into a fresh buffer: a stream opened at 4 bytes keeps reading those 4
    // after a write of 3 more, while the node holds 7.
    auto bytes = std::make_shared<std::string>(node->Bytes ? *node->Bytes : std::string());
    bytes->append(static_cast<const char*>(data), count);
    node->Bytes = std::move(bytes);
    return count;
  }
  void SetTimes(std::uint64_t fileTime) override {
    if (Node* node = Target()) node->Times = fileTime;
  }

private:
  Node* Target() {
    const auto it = machine_.nodes_.find(key_);
    return it == machine_.nodes_.end() || it->second->IsDirectory ? nullptr : it->second.get();
  }
  FakePlatform& machine_;
  std::u16string key_;
};

std::unique_ptr<WriteStream> FakePlatform::CreateForWriting(const std::u16string& path) {
  // Resolved, so creating through a link writes into its target.
  const std::u16string key = Resolve(Key(path));
  const auto up = nodes_.find(ParentOf(key));
  const auto it = nodes_.find(key);
  std::u16string reason;
  if (up == nodes_.end() || !up->second->IsDirectory) reason = u"Das System kann den angegebenen Pfad nicht finden";
  else if (it != nodes_.end() && it->second->IsDirectory) reason = u"Zugriff verweigert";
  else if (it != nodes_.end() && it->second->Held())
    reason = u"Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess verwendet wird";
  if (!reason.empty()) throw EFCreateError(u"Datei " + path + u" kann nicht erstellt werden. " + reason);
  // Creates or truncates: an existing node keeps its signature, version strings, lock flag and
  // Readers, but loses its bytes and times.
  Node& node = Slot(key);
  node.Name = LastComponent(path);
  node.IsDirectory = false;
  node.Bytes = std::make_shared<const std::string>();
  node.Times = 0;
  return std::make_unique<FileWriter>(*this, key);
}

// Returns the empty string on success and a system message otherwise; a failed call changes
// nothing.
std::u16string FakePlatform::RenameReplacing(const std::u16string& from, const std::u16string& to) {
  const std::u16string source = Resolve(Key(from));
  const std::u16string target = Resolve(Key(to));
  const auto it = nodes_.find(source);
  const auto up = nodes_.find(ParentOf(target));
  const auto existing = nodes_.find(target);
  if (it == nodes_.end() || it->second->IsDirectory) return u"Das System kann die angegebene Datei nicht finden";
  if (it->second->Readers.use_count() > 1) return u"Zugriff verweigert";
  if (up == nodes_.end() || !up->second->IsDirectory) return u"Das System kann den angegebenen Pfad nicht finden";
  // An existing target is replaced unless it is a directory or held.
  if (existing != nodes_.end() && (existing->second->IsDirectory || existing->second->Held())) {
    return u"Zugriff verweigert";
  }
  // Renaming onto itself, including a change of case only, succeeds after the checks and leaves
  // Name untouched.
  if (source == target) return {};
  // Copied before erase destroys the original; the copy keeps the same Bytes and Readers pointers,
  // so the moved file carries its content, signature and version strings.
  Node moved = *it->second;
  moved.Name = LastComponent(to);
  nodes_.erase(it);
  // Slot returns the target's node, new or existing, and assignment overwrites every field.
  Slot(target) = std::move(moved);
  return {};
}

void FakePlatform::RemoveFile(const std::u16string& path) {
  const auto it = nodes_.find(Resolve(Key(path)));
  // Silently does nothing on a missing path, a directory or a held file.
  if (it != nodes_.end() && !it->second->IsDirectory && !it->second->Held()) nodes_.erase(it);
}

namespace {

// A program that has already ended with the given exit code; it reports handle 0 and resuming
// always succeeds.
class FakeProcess : public StartedProcess {
public:
  explicit FakeProcess(std::uint32_t exitCode) : exitCode_(exitCode) {}
  std::uintptr_t Handle() override { return 0; }
  std::uint32_t ExitCode() override { return exitCode_; }
  bool Resume() override { return true; }

private:
  std::uint32_t exitCode_;
};

}  // namespace

ProcessStart FakePlatform::StartProcess(const std::u16string& applicationName, const std::u16string& commandLine,
                                        std::uint32_t creationFlags, std::uint16_t showWindow) {
  // Recorded before the failure check, so failed starts are in Started too.
  Started.push_back({applicationName, commandLine, creationFlags, showWindow});
  // With StartError set there is no process, only that error code.
  if (StartError != 0) return {nullptr, StartError};
  return {std::make_unique<FakeProcess>(ProgramExitCode), 0};
}

void FakePlatform::Sleep(std::uint32_t milliseconds) {
  Tick += milliseconds;
  // File time counts 100-nanosecond units, 10000 to a millisecond: Sleep(250) adds 250 to Tick and
  // 2,500,000 to FileTime.
  FileTime += static_cast<std::uint64_t>(milliseconds) * 10000;
}

std::u16string FakePlatform::ExpandVariables(const std::u16string& source) {
  std::u16string out;
  std::size_t i = 0;
  while (i < source.size()) {
    const std::size_t open = source.find(u'%', i);
    if (open == std::u16string::npos) { out.append(source, i, std::u16string::npos); break; }
    const std::size_t close = source.find(u'%', open + 1);
    // A lone percent sign and everything after it are copied as they are.
    if (close == std::u16string::npos) { out.append(source, i, std::u16string::npos); break; }
    out.append(source, i, open - i);
    const auto it = environment_.find(Key(source.substr(open + 1, close - open - 1)));
    // Names go through Key, so "%WINDIR%" and "%windir%" both expand; the empty name in "%%" never
    // does.
    if (it != environment_.end() && close > open + 1) {
      out += it->second;
      i = close + 1;
    } else {
      // Not a variable: keep the first percent sign and look for a reference from the second.
      out += u'%';
      out.append(source, open + 1, close - open - 1);
      // Resuming at the second percent sign lets it open the next reference: "%nope% %windir%"
      // becomes "%nope% C:\Windows".
      i = close;
    }
  }
  // A result of 32767 or more units comes back empty.
  return out.size() >= 32767 ? std::u16string() : out;
}

bool FakePlatform::DisableFileSystemRedirection() {
  // Succeeds only between HoldKernelLibrary and ReleaseKernelLibrary while RedirectionAvailable is
  // true, and then sets RedirectionOff.
  if (!KernelLibraryHeld || !RedirectionAvailable) return false;
  return RedirectionOff = true;
}

std::u16string FakePlatform::LowerCase(const std::u16string& text) {
  std::u16string out(text);
  for (char16_t& c : out) c = FakeLower(c);
  return out;
}

namespace {

// Where a character sorts in a word sort: punctuation, symbols and blanks before digits, digits
// before letters.
int SortClass(char16_t lowered) {
  // Classes are 0 for others, 1 for digits and 2 for letters; every lowered unit from 0xC0 up
  // except 0xD7 and 0xF7 counts as a letter.
  if (lowered >= u'0' && lowered <= u'9') return 1;
  if ((lowered >= u'a' && lowered <= u'z') || (lowered >= 0xC0 && lowered != 0xD7 && lowered != 0xF7)) return 2;
  return 0;
}

}  // namespace

int FakePlatform::CompareStrings(const std::u16string& a, const std::u16string& b) {
  // Like a word sort: punctuation before digits before letters ("10;" before "100;"), letters
  // without regard to case first, and only when the texts are otherwise equal does small come
  // before capital.
  const std::size_t common = std::min(a.size(), b.size());
  // The first unit that differs decides, by class and then by lowered value: "a" against "B" gives
  // -1.
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    const char16_t la = FakeLower(a[i]), lb = FakeLower(b[i]);
    if (SortClass(la) != SortClass(lb)) return SortClass(la) < SortClass(lb) ? -1 : 1;
    if (la != lb) return la < lb ? -1 : 1;
  }
  // A text that is a prefix of the other, ignoring case, comes first.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Reached only when the texts differ in case alone; the larger unit sorts first, so "abc"
    // comes before "ABC" because 0x61 is above 0x41.
    if (a[i] != b[i]) return a[i] > b[i] ? -1 : 1;
  }
  return 0;
}

std::u16string FakePlatform::AnsiToUnicode(const std::string& bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  // Bytes 0x80–0x9F go through the 32-entry table at index byte minus 0x80; every other byte maps
  // to the unit of the same value.
  for (unsigned char b : bytes) out += (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
  return out;
}

std::string FakePlatform::UnicodeToAnsi(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Units below 0x80 and from 0xA0 to 0xFF map back to one byte of the same value.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) { out += static_cast<char>(c); continue; }
    const auto* hit = std::find(std::begin(kCp1252High), std::end(kCp1252High), c);
    // Other units found in the table become 0x80 plus their index; units not in it, and U+FFFD
    // even though the table holds it, become '?'.
    out += (hit != std::end(kCp1252High) && c != 0xFFFD) ? static_cast<char>(0x80 + (hit - kCp1252High)) : '?';
  }
  return out;
}

void FakePlatform::DeleteMachineKeyTree(const std::u16string& subkey) {
  // Both the argument and each stored name pass through Key, so "Software\A" removes "software\a"
  // and "SOFTWARE\A\B" but not "Software\AB".
  const std::u16string key = Key(subkey);
  auto below = [&](const std::u16string& k) {
    const std::u16string lk = Key(k);
    return lk == key || (lk.size() > key.size() && lk.compare(0, key.size(), key) == 0 && lk[key.size()] == u'\\');
  };
  std::erase_if(MachineKeys, below);
  // A value belongs to the tree when its "subkey\name" without the last component lies in it.
  std::erase_if(MachineValues, [&](const auto& entry) { return below(ParentOf(entry.first)); });
}

std::optional<std::int32_t> FakePlatform::ReadMachineInteger(const std::u16string& subkey, const std::u16string& name) {
  // Looked up by exact concatenation, so case and spelling must match what the test stored.
  const auto it = MachineValues.find(subkey + u"\\" + name);
  if (it == MachineValues.end()) return std::nullopt;
  return it->second;
}

bool FakePlatform::WriteMachineInteger(const std::u16string& subkey, const std::u16string& name, std::int32_t value) {
  // Writes only into a subkey listed exactly in MachineKeys; a missing subkey is not created, and
  // false is returned.
  if (std::find(MachineKeys.begin(), MachineKeys.end(), subkey) == MachineKeys.end()) return false;
  MachineValues[subkey + u"\\" + name] = value;
  return true;
}

std::u16string FakePlatform::RegistryKeyName(RegistryRoot root, RegistryView view, const std::u16string& subkey) const {
  const bool wide = Architecture == 9 || Architecture == 6 || Architecture == 12;  // x64, IA64, ARM64
  // A 32-bit machine has one registry, so every view becomes Bits32; on a 64-bit one Native means
  // Bits64 and explicit views stay.
  const RegistryView seen = !wide ? RegistryView::Bits32 : view == RegistryView::Native ? RegistryView::Bits64 : view;
  std::u16string name = Key(subkey);
  while (!name.empty() && name.front() == u'\\') name.erase(0, 1);
  // Root and view go in as their numbers, each followed by '|', so keys of different roots or
  // views never collide.
  return FromUtf8(std::to_string(static_cast<int>(root)) + "|" + std::to_string(static_cast<int>(seen)) + "|") + name;
}

namespace {

// Lowers only; unlike Key it keeps slashes and trailing backslashes.
std::u16string LoweredName(const std::u16string& name) {
  std::u16string lowered = name;
  for (char16_t& c : lowered) c = FakeLower(c);
  return lowered;
}

}  // namespace

void FakePlatform::AddRegistryKey(RegistryRoot root, RegistryView view, const std::u16string& subkey) {
  std::u16string name = RegistryKeyName(root, view, subkey);
  // Inserts the name and every shorter prefix ending before a backslash, so "software\korvel\x"
  // also makes "software\korvel" and "software" exist.
  for (;;) {
    registryKeys_.insert(name);
    const std::size_t slash = name.find_last_of(u'\\');
    if (slash == std::u16string::npos) break;
    name.resize(slash);
  }
}

void FakePlatform::SetRegistryValue(RegistryRoot root, RegistryView view, const std::u16string& subkey,
                                    const std::u16string& name, RegistryValue value) {
  AddRegistryKey(root, view, subkey);
  // The value name is lowered here and on reading, so reads match in any case.
  registryValues_[RegistryKeyName(root, view, subkey) + u"\\" + LoweredName(name)] = std::move(value);
}

bool FakePlatform::RegistryKeyExists(RegistryRoot root, const std::u16string& subkey, RegistryView view) {
  const std::u16string name = RegistryKeyName(root, view, subkey);
  // A name ending in '|' had an empty subkey, the root itself; the prefix always holds '|', so
  // back() never meets an empty string.
  return name.back() == u'|' || registryKeys_.count(name) > 0;  // a root always exists
}

std::optional<RegistryValue> FakePlatform::ReadRegistryValue(RegistryRoot root, const std::u16string& subkey,
                                                             const std::u16string& name, RegistryView view) {
  const auto it = registryValues_.find(RegistryKeyName(root, view, subkey) + u"\\" + LoweredName(name));
  if (it == registryValues_.end()) return std::nullopt;
  return it->second;
}

void FakePlatform::SetInstalledProduct(const std::u16string& productCode, const std::u16string& version) {
  // Setting a code again replaces its version.
  products_[LoweredName(productCode)] = version;
}

void FakePlatform::RemoveInstalledProduct(const std::u16string& productCode) {
  products_.erase(LoweredName(productCode));
}

std::optional<std::u16string> FakePlatform::InstalledProductVersion(const std::u16string& productCode) {
  const auto it = products_.find(LoweredName(productCode));
  if (it == products_.end()) return std::nullopt;
  return it->second;
}

int FakePlatform::ShowMessage(WindowRef owner, const std::u16string& text, const std::u16string& caption,
                              std::uint32_t style) {
  // Recorded in call order and nothing is shown; the return is always 1.
  Messages.push_back({owner, text, caption, style});
  return 1;
}
