// The VFS glue of the page cipher: SQLite's file and VFS calls routed to the
// state of each kind of file (see cipher_vfs.h), the registration as the
// default VFS, and the library's public page-cipher calls.
#include "pagecipher/cipher_vfs.h"

#include <aquadata/pagecipher.h>

#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace aquadata::pagecipher {
namespace {

// Puts a cipher layer between SQLite and its stock file access. RegisterOnce looks up the stock
// VFS, fills g_vfs with the functions here and registers it as the default. Open then sorts each
// file by kind, gives it one state object and opens the real file behind it. Later calls arrive
// through kMethods: reads, writes and truncation consult the state, while locking, syncing and
// shared memory go straight to the real file.
constexpr char kVfsName[] = "aquacipher";

// Set by RegisterOnce before the VFS is registered and not changed afterwards, so the callbacks
// use it without a lock or a null check.
sqlite3_vfs* g_base = nullptr; // the stock VFS underneath

enum class Kind { Passthrough, Database, Journal, Wal, Temp };

/// The sqlite3_file SQLite allocates for us: our header, then the real file.
struct CipherFile {
    // Must stay the first member: SQLite hands back a pointer to it, and Wrapper casts that
    // pointer to the whole struct.
    sqlite3_file base;
    Kind kind;
    // At most one of these four pointers is set, the one that matches kind; Passthrough sets none.
    // The file owns it until FreeState.
    DatabaseState* database;
    JournalState* journal;
    WalState* wal;
    TempState* temp;
};

// Rounded up to a multiple of 16 so that the real file behind the header is aligned as well as the
// whole block is: 48 bytes stay 48, 56 would become 64.
constexpr int kHeaderBytes = static_cast<int>((sizeof(CipherFile) + 15) / 16 * 16);

// The real file lies in the same block as our header. The room for it comes from szOsFile in
// RegisterOnce, so the two must use the same kHeaderBytes.
sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kHeaderBytes);
}
CipherFile* Wrapper(sqlite3_file* f) { return reinterpret_cast<CipherFile*>(f); }

// Deleting a null pointer does nothing, so this works for every kind and after a half-finished
// Open; clearing the pointers makes a second call harmless.
void FreeState(CipherFile* f) {
    delete f->database;
    delete f->journal;
    delete f->wal;
    delete f->temp;
    f->database = nullptr;
    f->journal = nullptr;
    f->wal = nullptr;
    f->temp = nullptr;
}

int Close(sqlite3_file* file) {
    CipherFile* f = Wrapper(file);
    sqlite3_file* real = Real(file);
    // The result is kept rather than returned at once, so the state is freed even when closing the
    // real file fails.
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    FreeState(f);
    return rc;
}

// No exception may cross SQLite's C frames: a failed allocation in the cipher
// becomes SQLite's out-of-memory I/O error.
template <typename Call>
int Guarded(Call&& call) noexcept {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return SQLITE_IOERR_NOMEM;
    } catch (...) {
        return SQLITE_IOERR;
    }
}

int ReadUnguarded(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off) {
    CipherFile* f = Wrapper(file);
    sqlite3_file* real = Real(file);
    switch (f->kind) {
    // DatabaseState was given the real file when it was built; the other states receive it with
    // each call.
    case Kind::Database: return f->database->Read(buf, amt, off);
    case Kind::Journal: return f->journal->Read(real, buf, amt, off);
    case Kind::Wal: return f->wal->Read(real, buf, amt, off);
    case Kind::Temp: return f->temp->Read(real, buf, amt, off);
    case Kind::Passthrough: break;
    }
    return RawRead(real, buf, amt, off);
}

int Read(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off) {
    return Guarded([&] { return ReadUnguarded(file, buf, amt, off); });
}

int WriteUnguarded(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off) {
    CipherFile* f = Wrapper(file);
    sqlite3_file* real = Real(file);
    switch (f->kind) {
    case Kind::Database: return f->database->Write(buf, amt, off);
    case Kind::Journal: return f->journal->Write(real, buf, amt, off);
    case Kind::Wal: return f->wal->Write(real, buf, amt, off);
    case Kind::Temp: return f->temp->Write(real, buf, amt, off);
    case Kind::Passthrough: break;
    }
    return RawWrite(real, buf, amt, off);
}

int Write(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off) {
    return Guarded([&] { return WriteUnguarded(file, buf, amt, off); });
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return Guarded([&] {
        CipherFile* f = Wrapper(file);
        sqlite3_file* real = Real(file);
        int rc = SQLITE_OK;
        switch (f->kind) {
        // The database state checks its key and truncates the real file itself, so its result is
        // final.
        case Kind::Database: return f->database->Truncate(size);
        // Guard has to agree before the real file is touched: a journal or WAL that the key does
        // not open must keep its content.
        case Kind::Journal: rc = f->journal->Guard(); break;
        case Kind::Wal: rc = f->wal->Guard(); break;
        default: break;
        }
        return rc != SQLITE_OK ? rc : real->pMethods->xTruncate(real, size);
    });
}

int Sync(sqlite3_file* file, int flags) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xSync(real, flags);
}
// Encipherment adds no bytes, so the real size is the size SQLite expects.
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return RawSize(Real(file), size); }
int Lock(sqlite3_file* file, int lock) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xLock(real, lock);
}
int Unlock(sqlite3_file* file, int lock) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xUnlock(real, lock);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xCheckReservedLock(real, out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
    CipherFile* f = Wrapper(file);
    sqlite3_file* real = Real(file);
    if (op == SQLITE_FCNTL_PRAGMA && f->kind == Kind::Database) {
        const int rc = Guarded([&] { return f->database->FileControlPragma(static_cast<char**>(arg)); });
        if (rc != SQLITE_NOTFOUND) return rc;
    }
    return real->pMethods->xFileControl(real, op, arg);
}

int SectorSize(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xSectorSize(real);
}

int DeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    // Without atomic-write claims SQLite keeps its journal on disk and writes
    // it page image by page image, the shape the journal units rely on.
    const int atomic = SQLITE_IOCAP_ATOMIC | SQLITE_IOCAP_ATOMIC512 | SQLITE_IOCAP_ATOMIC1K | SQLITE_IOCAP_ATOMIC2K |
                       SQLITE_IOCAP_ATOMIC4K | SQLITE_IOCAP_ATOMIC8K | SQLITE_IOCAP_ATOMIC16K | SQLITE_IOCAP_ATOMIC32K |
                       SQLITE_IOCAP_ATOMIC64K | SQLITE_IOCAP_BATCH_ATOMIC;
    // Only the atomic-write bits are cleared; whatever else the real file reports still reaches
    // SQLite.
    return real->pMethods->xDeviceCharacteristics(real) & ~atomic;
}

// The shared memory is the WAL index. It holds page and frame numbers but no page content, so it
// is passed on as it is.
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmMap(real, region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmLock(real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    real->pMethods->xShmBarrier(real);
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

const sqlite3_io_methods kMethods = {
    2, // no xFetch/xUnfetch: memory-mapped pages would bypass the cipher
    Close,       Read,       Write,
    Truncate,    Sync,       FileSize,
    Lock,        Unlock,     CheckReservedLock,
    FileControl, SectorSize, DeviceCharacteristics,
    ShmMap,      ShmLock,    ShmBarrier,
    ShmUnmap,    nullptr,    nullptr,
};

// The temporary flags are tested first and win over the others. Such a file gets a key that exists
// only in memory, so nothing that must be readable after closing may be sorted there.
Kind Classify(const char* name, int flags) {
    if (!name || (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
                           SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_DELETEONCLOSE))) {
        return Kind::Temp;
    }
    if (flags & SQLITE_OPEN_MAIN_DB) return Kind::Database;
    if (flags & SQLITE_OPEN_MAIN_JOURNAL) return Kind::Journal;
    if (flags & SQLITE_OPEN_WAL) return Kind::Wal;
    return Kind::Passthrough; // super-journals: file names only
}

/// The database a journal or WAL belongs to, when it was opened through us.
DatabaseState* OwningDatabase(const char* name) {
    // Works only with the name pointer SQLite itself passed to xOpen for a journal or WAL, not
    // with a copy of the text.
    sqlite3_file* db = sqlite3_database_file_object(name);
    // The address of kMethods marks files of this VFS. Without this test, a file of another VFS
    // would be cast to CipherFile and foreign memory read as its fields.
    if (!db || db->pMethods != &kMethods) return nullptr;
    CipherFile* f = Wrapper(db);
    // The caller borrows this pointer, so the database file must stay open for as long as its
    // journal or WAL uses it.
    return f->kind == Kind::Database ? f->database : nullptr;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    CipherFile* f = Wrapper(file);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. It therefore stays
    // null until everything has succeeded.
    f->base.pMethods = nullptr;
    f->database = nullptr;
    f->journal = nullptr;
    f->wal = nullptr;
    f->temp = nullptr;
    f->kind = Classify(name, flags);
    sqlite3_file* real = Real(file);
    // Lets the failure path below tell whether the stock VFS left a file that needs closing.
    real->pMethods = nullptr;
    switch (f->kind) {
    // The state is built before the real file is opened, so a failed allocation leaves nothing to
    // close.
    case Kind::Database: f->database = new (std::nothrow) DatabaseState(real); break;
    case Kind::Journal: f->journal = new (std::nothrow) JournalState(OwningDatabase(name)); break;
    case Kind::Wal: f->wal = new (std::nothrow) WalState(OwningDatabase(name)); break;
    case Kind::Temp: f->temp = new (std::nothrow) TempState(); break;
    case Kind::Passthrough: break;
    }
    const bool allocated =
        f->kind == Kind::Passthrough || f->database || f->journal || f->wal || (f->temp && f->temp->Ready());
    if (!allocated) {
        FreeState(f);
        return SQLITE_NOMEM;
    }
    const int rc = g_base->xOpen(g_base, name, real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (real->pMethods) real->pMethods->xClose(real);
        FreeState(f);
        return rc;
    }
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

// Here and below, the stock VFS gets its own pointer instead of ours, because its functions look
// up their private data through it.
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_base->xDelete(g_base, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_base->xAccess(g_base, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_base->xFullPathname(g_base, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_base->xDlOpen(g_base, name); }
void DlError(sqlite3_vfs*, int n, char* out) { g_base->xDlError(g_base, n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_base->xDlSym(g_base, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { g_base->xDlClose(g_base, handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int Sleep(sqlite3_vfs*, int micro) { return g_base->xSleep(g_base, micro); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_base->xCurrentTime(g_base, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) {
    // This callback may be missing from the stock VFS; 0 then stands for no error code.
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_base->xCurrentTimeInt64(g_base, out); }
int SetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return g_base->xSetSystemCall(g_base, name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* name) { return g_base->xGetSystemCall(g_base, name); }
const char* NextSystemCall(sqlite3_vfs*, const char* name) { return g_base->xNextSystemCall(g_base, name); }

// SQLite keeps this pointer and links the object into its list of VFSes, so it must live as long
// as the process.
sqlite3_vfs g_vfs{};

bool RegisterOnce() {
    // Initialising SQLite registers its built-in VFSes; before that the lookup below could find
    // nothing.
    if (sqlite3_initialize() != SQLITE_OK) return false;
    g_base = sqlite3_vfs_find("unix");
    // The time and system-call callbacks forwarded above exist only from version 3 of the
    // structure.
    if (!g_base || g_base->iVersion < 3) return false;
    g_vfs.iVersion = 3;
    // SQLite allocates this many bytes per open file. With a 48-byte header and a stock file of
    // 120 bytes, that makes 168.
    g_vfs.szOsFile = kHeaderBytes + g_base->szOsFile;
    g_vfs.mxPathname = g_base->mxPathname;
    g_vfs.zName = kVfsName;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    g_vfs.xSetSystemCall = SetSystemCall;
    g_vfs.xGetSystemCall = GetSystemCall;
    g_vfs.xNextSystemCall = NextSystemCall;
    // Comes last because other threads may open files as soon as it returns; the 1 makes this the
    // default VFS.
    return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

// Registered when aquadata loads, so every database the process opens goes
// through the cipher layer, whoever opens it.
const bool g_registeredAtLoad = aquadata::RegisterPageCipher();

} // namespace
} // namespace aquadata::pagecipher

namespace aquadata {

// The first call registers, and concurrent callers wait for it. Later calls return the stored
// result, so a failed registration is not tried again.
bool RegisterPageCipher() {
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] { registered = pagecipher::RegisterOnce(); });
    return registered;
}

const char* PageCipherVfsName() { return pagecipher::kVfsName; }

const char* DefaultPageCipher() { return pagecipher::CipherName(pagecipher::kDefaultCipher); }

std::vector<std::string> PageCipherNames() {
    // Listed by hand: a new CipherKind is not reported until it is added here.
    return {pagecipher::CipherName(pagecipher::CipherKind::Aes128Cbc),
            pagecipher::CipherName(pagecipher::CipherKind::Aes256Cbc)};
}

} // namespace aquadata
