// Copyright 2026 Harrowfen. All rights reserved.

#include "jet/database.h"

#include <algorithm>

#include "core/commit_journal.h"
#include "core/database_rep.h"
#include "core/page_rows.h"
#include "core/properties.h"
#include "core/table_cursor.h"
#include "core/table_def_reader.h"
#include "core/undo_journal.h"
#include "crypto/open_codec.h"
#include "crypto/secret.h"

namespace jet {

namespace {

// Returned by CheckOpen once Close has run.
Status Closed() { return Status::InvalidArgument("The database has been closed."); }

// Any other scheme maps to kNone. Open uses this only when a codec was installed.
Encryption PublicScheme(EncryptionScheme scheme) {
  switch (scheme) {
    case EncryptionScheme::kJetRc4:
      return Encryption::kJetRc4;
    case EncryptionScheme::kRc4CryptoApi:
      return Encryption::kRc4CryptoApi;
    case EncryptionScheme::kAgile:
      return Encryption::kAgile;
    default:
      return Encryption::kNone;
  }
}

// Checks the password and installs the cipher of an encrypted file on the pager. Runs
// before any page past the header is read, so a wrong password or an unknown scheme
// stops the open before the catalogue is touched.
Status InstallCodec(const std::string& page0, const std::string& password, Pager* pager,
                    std::string* name) {
  std::unique_ptr<crypto::PageCodec> codec;
  JET_RETURN_IF_ERROR(crypto::OpenCodec(reinterpret_cast<const uint8_t*>(page0.data()),
                                        page0.size(), std::string_view(password), &codec));
  // An identity codec means the file is not encrypted. `name` stays empty, and Open then reports
  // Encryption::kNone.
  if (codec->IsIdentity()) return Status::OK();
  *name = std::string(codec->Name());
  pager->SetCodec(std::move(codec));
  return Status::OK();
}

// Only the integer kinds count; null or any other kind gives the fallback, so a missing Id reads
// as 0.
int64_t IntOr(const Value& v, int64_t fallback) {
  switch (v.kind()) {
    case ValueKind::kByte:
    case ValueKind::kInt:
    case ValueKind::kLong:
    case ValueKind::kBigInt:
      return v.as_int();
    default:
      return fallback;
  }
}

}  // namespace

std::string TableKindOf(const CatalogObject& o, int32_t tables_container) {
  switch (o.type) {
    case kObjectTable:
      // A table under any other container is not listed at all.
      if (o.parent_id != tables_container) return "";
      if (o.flags & kObjectFlagSystem) return "SYSTEM TABLE";
      if (o.flags & kObjectFlagAccessSystem) return "ACCESS TABLE";
      return "TABLE";
    case kObjectLinkedTable:
      return "LINK";
    case kObjectOdbcLink:
      return "PASS-THROUGH";
    case kObjectQuery:
      // Only plain select queries appear as views; hidden ones (~sq_...) do not.
      if ((o.flags & 0xF0) == 0 && !(o.flags & (kObjectFlagSystem | 0x8)) &&
          o.name.rfind("~", 0) != 0) {
        return "VIEW";
      }
      return "";
    default:
      return "";
  }
}

Status Database::Rep::CheckOpen() const { return closed ? Closed() : Status::OK(); }

// Definitions are cached by TDEF page and shared as const. If reading or applying properties
// fails, nothing is cached, so a later call tries again.
Status Database::Rep::TableDefAt(uint32_t page, const std::string& name,
                                 std::shared_ptr<const TableDef>* def) {
  auto it = table_defs.find(page);
  if (it != table_defs.end()) {
    *def = it->second;
    return Status::OK();
  }
  auto fresh = std::make_shared<TableDef>();
  JET_RETURN_IF_ERROR(ReadTableDef(pager.get(), layout, page, name, code_page(), fresh.get()));
  JET_RETURN_IF_ERROR(ApplyTableProperties(*this, fresh.get()));
  table_defs[page] = fresh;
  *def = std::move(fresh);
  return Status::OK();
}

// Columns are found by name. The four required ones must exist; each optional one is -1 when
// absent, and its field keeps its default. Both maps are cleared first, so a second load replaces
// the first.
Status Database::Rep::LoadCatalog() {
  std::shared_ptr<const TableDef> def;
  JET_RETURN_IF_ERROR(TableDefAt(kCatalogPage, "MSysObjects", &def));
  auto index_of = [&](const char* name) -> int {
    const ColumnDef* c = def->FindColumn(name);
    return c ? static_cast<int>(c - def->columns.data()) : -1;
  };
  int id = index_of("Id"), parent = index_of("ParentId"), name = index_of("Name"),
      type = index_of("Type"), flags = index_of("Flags"), created = index_of("DateCreate"),
      updated = index_of("DateUpdate"), foreign = index_of("ForeignName"),
      database = index_of("Database"), connect = index_of("Connect"), props = index_of("LvProp");
  if (id < 0 || parent < 0 || name < 0 || type < 0) {
    return Status::Corruption(
        "The system catalogue (page 2) lacks its Id, ParentId, Name or "
        "Type column; the file is damaged.");
  }
  TableCursor cursor(def, pager.get(), layout, code_page());
  JET_RETURN_IF_ERROR(cursor.Init());
  objects.clear();
  object_properties.clear();
  while (cursor.Next()) {
    const auto& v = cursor.values();
    CatalogObject o;
    o.id = static_cast<int32_t>(IntOr(v[id], 0));
    o.parent_id = static_cast<int32_t>(IntOr(v[parent], 0));
    o.name = std::string(v[name].bytes());
    o.type = static_cast<int16_t>(IntOr(v[type], 0));
    if (flags >= 0) o.flags = static_cast<uint32_t>(IntOr(v[flags], 0));
    if (created >= 0 && v[created].kind() == ValueKind::kDateTime) {
      o.date_create = v[created].as_double();
    }
    if (updated >= 0 && v[updated].kind() == ValueKind::kDateTime) {
      o.date_update = v[updated].as_double();
    }
    if (foreign >= 0) o.foreign_name = std::string(v[foreign].bytes());
    if (database >= 0) o.database = std::string(v[database].bytes());
    if (connect >= 0) o.connect = std::string(v[connect].bytes());
    if (props >= 0 && o.type == kObjectTable && v[props].kind() == ValueKind::kBinary &&
        !v[props].bytes().empty()) {
      // Keyed by the low 24 bits of the id, the same number GetTable uses as the TDEF page; for
      // example, id 0x01000123 gives 0x123.
      object_properties[o.id & 0x00FFFFFF] = std::string(v[props].bytes());
    }
    objects.push_back(std::move(o));
  }
  JET_RETURN_IF_ERROR(cursor.status());
  // The default 0x0F000001 from Rep stays unless a container named "Tables" under 0x0F000000 is
  // found; with several such containers, the last one wins.
  for (const auto& o : objects) {
    if (o.type == kObjectContainer && o.parent_id == 0x0F000000 && o.name == "Tables") {
      tables_container = o.id;
    }
  }
  return Status::OK();
}

// The whole buffer, not just the current text: a shorter assignment or a move leaves
// earlier characters behind it.
OpenOptions::~OpenOptions() { crypto::Wipe(password.data(), password.capacity()); }

Database::Database(std::unique_ptr<Rep> rep) : rep_(std::move(rep)) {}
Database::~Database() { Close(); }

// Order matters: format and page size, then the pager and its limit, the header, the cipher, the
// journal overlay for readers, and only then the catalogue, so that every catalogue read is
// decrypted and sees journaled pages.
Status Database::Open(const std::string& path, const OpenOptions& options,
                      std::unique_ptr<Database>* result) {
  auto rep = std::make_unique<Rep>();
  rep->env = options.env ? options.env : Env::Default();
  rep->path = path;
  rep->read_only = options.read_only;

  std::unique_ptr<File> file;
  FileOptions fo;
  fo.writable = !options.read_only;
  Status s = rep->env->OpenFile(path, fo, &file);
  if (s.IsNotFound()) {
    return Status::NotFound("The database file " + path + " does not exist.", 3024);
  }
  JET_RETURN_IF_ERROR(s);
  // Shared for writers too: copies of this program write side by side, each change
  // under the writers' lock (File::LockWrites), so none holds the file for itself.
  JET_RETURN_IF_ERROR(file->Lock(false));

  // Enough of page 0 to tell the format and page size.
  std::string head(kMinHeaderBytes, '\0');
  size_t got = 0;
  JET_RETURN_IF_ERROR(file->Read(0, head.size(), head.data(), &got));
  FileFormat format;
  uint32_t page_size;
  // `got` may be less than kMinHeaderBytes for a short file; DetectFormat is given the count
  // actually read.
  JET_RETURN_IF_ERROR(DetectFormat(head.data(), got, &format, &page_size));

  JET_RETURN_IF_ERROR(Pager::Open(std::move(file), page_size, !options.read_only, &rep->pager));
  {
    // A caller's limit applies only when it is nonzero and below the format's maximum; for
    // example, 0 means the format's maximum.
    const uint32_t limit = MaxPageCount(format);
    rep->pager->set_page_limit(
        options.page_limit != 0 && options.page_limit < limit ? options.page_limit : limit);
  }
  // The catalogue lives on page 2, so pages 0 to 2 must exist.
  if (rep->pager->page_count() < 3) {
    return Status::Corruption("The database " + path +
                              " is too short to hold its system catalogue; it was cut short or "
                              "is damaged.");
  }
  std::string page0(page_size, '\0');
  JET_RETURN_IF_ERROR(rep->pager->ReadPage(0, page0.data()));
  JET_RETURN_IF_ERROR(ParseHeader(page0.data(), page0.size(), &rep->header));
  std::string cipher;
  // Runs after ParseHeader on the raw page 0 and before any other page is read.
  JET_RETURN_IF_ERROR(InstallCodec(page0, options.password, rep->pager.get(), &cipher));
  if (options.read_only) {
    // A writer stopped half way through a change of several pages: read them as they were.
    // (Writers put them back themselves, under the writers' lock.)
    const std::string journal = UndoJournalPath(path);
    std::string bytes;
    JournalPages before;
    Pager* pager = rep->pager.get();
    CommitJournalHead head;
    std::map<uint32_t, std::string> committing;
    // A journal that exists but cannot be read is treated as absent.
    const bool found =
        rep->env->FileExists(journal) && ReadWholeFile(rep->env, journal, &bytes).ok();
    // A commit journal is taken when it holds page 0 itself or when page 0 on disk still hashes to
    // its identity, which ties the journal to this file. Otherwise the undo-journal format is
    // tried.
    if (found && DecodeCommitJournal(bytes, page_size, &head, &committing) &&
        (committing.count(0) || PageHash(page0) == head.identity)) {
      // A commit under way (or stopped): the journal holds the pages of the last commit.
      pager->SetReadOverlay(std::move(committing));
      // Hides pages the unfinished commit appended. A start count below 3 would hide the
      // catalogue, so it is ignored.
      if (head.base_count >= 3) pager->LimitPageCount(head.base_count);
    } else if (found && DecodeUndoJournal(bytes, page_size, &before) &&
               JournalMatches(before, pager->page_count(), [&](uint32_t page, std::string* plain) {
                 // The callback gives JournalMatches one page read through the pager into a
                 // page-sized buffer.
                 plain->resize(page_size);
                 return pager->ReadPage(page, plain->data());
               })) {
      std::map<uint32_t, std::string> stored;
      // Only the stored bytes are kept, moved out of the decoded journal.
      for (auto& [page, p] : before) stored[page] = std::move(p.stored);
      pager->SetReadOverlay(std::move(stored));
    }
  }

  rep->layout = Layout::For(format);
  DatabaseInfo& info = rep->info;
  info.format = format;
  info.page_size = page_size;
  info.page_count = rep->pager->page_count();
  info.code_page = rep->header.code_page;
  info.sort_lcid = rep->header.sort_lcid;
  info.sort_version = rep->header.sort_version;
  info.creation_date = rep->header.creation_date;
  info.encryption = cipher.empty() ? Encryption::kNone : PublicScheme(rep->header.encryption);
  info.cipher = std::move(cipher);
  // An encrypted .accdb needs its password as much as a protected .mdb does.
  info.has_password = !rep->header.password.empty() || (IsAce(format) && !info.cipher.empty());
  // Nothing needs the .mdb password once it has been checked.
  crypto::Wipe(rep->header.password.data(), rep->header.password.size());
  rep->header.password.clear();

  JET_RETURN_IF_ERROR(rep->LoadCatalog());
  result->reset(new Database(std::move(rep)));
  return Status::OK();
}

const DatabaseInfo& Database::info() const { return rep_->info; }
const std::vector<CatalogObject>& Database::objects() const { return rep_->objects; }

// stable_sort keeps catalogue order among names that CompareNames finds equal.
std::vector<TableEntry> Database::Tables() const {
  std::vector<TableEntry> out;
  for (const auto& o : rep_->objects) {
    std::string kind = TableKindOf(o, rep_->tables_container);
    if (!kind.empty()) out.push_back(TableEntry{o.name, kind, o.id});
  }
  std::stable_sort(out.begin(), out.end(), [](const TableEntry& a, const TableEntry& b) {
    return CompareNames(a.name, b.name) < 0;
  });
  return out;
}

// Only kind "TABLE" is listed, which leaves out system tables, Access tables, links, pass-through
// links and views.
std::vector<std::string> Database::UserTableNames() const {
  std::vector<std::string> out;
  for (const auto& t : Tables()) {
    if (t.kind == "TABLE") out.push_back(t.name);
  }
  return out;
}

// Any table object with a matching name qualifies. One under the Tables container stops the
// search; without one, the last match is used.
Status Database::GetTable(std::string_view name, std::shared_ptr<const TableDef>* table) {
  JET_RETURN_IF_ERROR(rep_->CheckOpen());
  const CatalogObject* found = nullptr;
  for (const auto& o : rep_->objects) {
    if (o.type == kObjectTable && CompareNames(o.name, name) == 0) {
      found = &o;
      if (o.parent_id == rep_->tables_container) break;
    }
  }
  if (!found) {
    return Status::NotFound("The table '" + std::string(name) + "' does not exist.",
                            kErrNoSuchTable);
  }
  // The low 24 bits of the id are the TDEF page; the high byte is dropped.
  uint32_t page = static_cast<uint32_t>(found->id) & 0x00FFFFFF;
  return rep_->TableDefAt(page, found->name, table);
}

// No catalogue lookup happens here: `name` is passed to ReadTableDef as given, and an already
// cached page returns its earlier definition.
Status Database::GetTableAt(uint32_t tdef_page, std::string_view name,
                            std::shared_ptr<const TableDef>* table) {
  JET_RETURN_IF_ERROR(rep_->CheckOpen());
  return rep_->TableDefAt(tdef_page, std::string(name), table);
}

Status Database::NewCursor(std::shared_ptr<const TableDef> table,
                           std::unique_ptr<RowCursor>* cursor) {
  JET_RETURN_IF_ERROR(rep_->CheckOpen());
  if (!table) return Status::InvalidArgument("No table was given to read.");
  auto c = std::make_unique<TableCursor>(std::move(table), rep_->pager.get(), rep_->layout,
                                         rep_->code_page());
  JET_RETURN_IF_ERROR(c->Init());
  *cursor = std::move(c);
  return Status::OK();
}

// Closing twice does nothing. The write session is released before the pager goes away. Only the
// Sync result is returned; Unlock's result is dropped, and the destructor discards it all.
Status Database::Close() {
  if (!rep_ || rep_->closed) return Status::OK();
  rep_->closed = true;
  rep_->ReleaseWriteSession();
  Status s;
  if (rep_->pager) {
    if (rep_->pager->writable()) s = rep_->pager->Sync();
    rep_->pager->file()->Unlock();
    rep_->pager.reset();
  }
  return s;
}

}  // namespace jet
