// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelLibrary.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UQuorvelGrade.h"
#include "UQuorvelReport.h"

namespace Quorvel {

namespace {

// Keeps reviewed games, puzzle tries and ratings in an SQLite file, and gives back reviews judged
// afresh from stored scores. The constructor opens and checks the file, moving a damaged one
// aside; from then on a null Db means unusable, and the methods that need the database throw.
// Writes run inside a TTransaction, and statements go through TStatement, which turns SQLite
// errors into ELibraryError. Names are stored twice: as raw bytes, which identify a game together
// with its moves, and as shown text, which searches use. ReviewRecorded sits on top and searches
// only when no complete review is stored.
constexpr const char* Schema = R"(
CREATE TABLE games (
    id INTEGER PRIMARY KEY,
    moves TEXT NOT NULL,
    player1 BLOB NOT NULL,
    player2 BLOB NOT NULL,
    player1_shown TEXT NOT NULL,
    player2_shown TEXT NOT NULL,
    first_recorded TEXT NOT NULL,
    result TEXT NOT NULL,
    UNIQUE (moves, player1, player2)
);
CREATE TABLE move_scores (
    game INTEGER NOT NULL REFERENCES games (id) ON DELETE CASCADE,
    number INTEGER NOT NULL,
    c1 INTEGER, c2 INTEGER, c3 INTEGER, c4 INTEGER, c5 INTEGER, c6 INTEGER, c7 INTEGER,
    PRIMARY KEY (game, number)
) WITHOUT ROWID;
CREATE TABLE puzzle_tries (
    id INTEGER PRIMARY KEY,
    player TEXT NOT NULL,
    moves TEXT NOT NULL,
    col INTEGER NOT NULL,
    score INTEGER NOT NULL,
    solved INTEGER NOT NULL,
    seconds REAL NOT NULL,
    tried_at TEXT NOT NULL,
    rating REAL NOT NULL,
    deviation REAL NOT NULL,
    volatility REAL NOT NULL
);
CREATE INDEX puzzle_tries_player ON puzzle_tries (player, id);
CREATE TABLE ratings (
    player TEXT PRIMARY KEY,
    rating REAL NOT NULL,
    deviation REAL NOT NULL,
    volatility REAL NOT NULL
) WITHOUT ROWID;
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
) WITHOUT ROWID;
)";

// A wait for another process's write, before giving up with "occupée".
constexpr int BusyMilliseconds = 10000;

// The mask reduces an extended code to its primary one: 778, a write error, gives 778 & 0xFF = 10,
// SQLITE_IOERR. The default case passes the whole code on, so its text can be more specific.
std::string Words(int Code) {
    switch (Code & 0xFF) {
    case SQLITE_FULL:
        return "disque plein";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "occupée par un autre programme";
    case SQLITE_READONLY:
        return "en lecture seule";
    case SQLITE_IOERR:
        return "erreur d'écriture ou de lecture sur le disque";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "fichier endommagé";
    case SQLITE_CANTOPEN:
        return "ouverture impossible";
    case SQLITE_PERM:
        return "accès refusé";
    case SQLITE_NOMEM:
        return "mémoire insuffisante";
    default:
        return std::string("erreur de la base (") + sqlite3_errstr(Code) + ")";
    }
}

[[noreturn]] void Fail(int Code) {
    throw ELibraryError("bibliothèque de parties : " + Words(Code));
}

// For SQL without parameters. It may hold several statements, as Schema does; rows they return are
// dropped.
void Exec(sqlite3* Db, const char* Sql) {
    const int rc = sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Fail(rc);
    }
}

// Owns one prepared statement and finalizes it at the end of its scope, so scopes decide when a
// statement lets go of the database. Parameters count from 1, result columns from 0.
class TStatement {
public:
    TStatement(sqlite3* Db, const char* Sql) {
        // A failed prepare leaves S null, so nothing leaks when the constructor throws and the
        // destructor does not run.
        const int rc = sqlite3_prepare_v2(Db, Sql, -1, &S, nullptr);
        if (rc != SQLITE_OK) {
            Fail(rc);
        }
    }
    ~TStatement() { sqlite3_finalize(S); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // SQLITE_TRANSIENT makes SQLite take its own copy, so callers may bind temporaries such as
    // MovesText(game). Returning the statement allows chained calls.
    TStatement& Bind(int I, const std::string& Text) {
        return Check(
            sqlite3_bind_text(S, I, Text.data(), static_cast<int>(Text.size()), SQLITE_TRANSIENT));
    }
    // For the raw names. SQLite never holds a blob equal to a text, so a name stored through this
    // must also be looked up through this.
    TStatement& BindBlob(int I, const std::string& Bytes) {
        return Check(sqlite3_bind_blob(S, I, Bytes.data(), static_cast<int>(Bytes.size()),
                                       SQLITE_TRANSIENT));
    }
    TStatement& Bind(int I, std::int64_t N) { return Check(sqlite3_bind_int64(S, I, N)); }
    TStatement& Bind(int I, int N) { return Check(sqlite3_bind_int(S, I, N)); }
    TStatement& Bind(int I, double X) { return Check(sqlite3_bind_double(S, I, X)); }
    TStatement& BindNull(int I) { return Check(sqlite3_bind_null(S, I)); }
    // True with a row to read, false once done.
    bool Step() {
        const int rc = sqlite3_step(S);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            Fail(rc);
        }
        return false;
    }
    // Makes the statement ready for another run. sqlite3_reset keeps the old bindings, hence the
    // separate clearing.
    void Reset() {
        sqlite3_reset(S);
        sqlite3_clear_bindings(S);
    }
    std::string Text(int I) const {
        // Read as a blob, so text and raw names both come back byte for byte. SQLite gives a null
        // pointer for NULL and for an empty blob; both become an empty string.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(S, I));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(S, I)))
                     : std::string();
    }
    std::int64_t Int(int I) const { return sqlite3_column_int64(S, I); }
    double Real(int I) const { return sqlite3_column_double(S, I); }
    bool Null(int I) const { return sqlite3_column_type(S, I) == SQLITE_NULL; }

private:
    sqlite3_stmt* S = nullptr;
    TStatement& Check(int Rc) {
        if (Rc != SQLITE_OK) {
            Fail(Rc);
        }
        return *this;
    }
};

// One write: taken at once (no later upgrade that could meet another writer), rolled back
// unless committed.
class TTransaction {
public:
    // When BEGIN is refused this throws and the destructor never runs, so no rollback is tried for
    // a transaction that did not start.
    explicit TTransaction(sqlite3* Database) : Db(Database) { Exec(Db, "BEGIN IMMEDIATE"); }
    ~TTransaction() {
        if (!Done) {
            // The result is ignored: a destructor must not throw, and SQLite may already have
            // rolled back by itself after an error such as a full disk.
            sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    void Commit() {
        // Done is set only once COMMIT has succeeded; a refused commit throws first and is rolled
        // back by the destructor.
        Exec(Db, "COMMIT");
        Done = true;
    }

private:
    sqlite3* Db;
    bool Done = false;
};

// Fixed-width fields from year down to second make these texts sort in time order, which ORDER BY
// first_recorded relies on.
std::string NowUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// One digit per move, so columns 4, 4, 3 become "443". This text is part of a game's identity in
// the table; GameOf turns it back into columns.
std::string MovesText(const TGame& Game) {
    std::string moves;
    for (const int column : Game.Moves) {
        moves += static_cast<char>('0' + column);
    }
    return moves;
}

TGame GameOf(const std::string& Moves, std::string Player1, std::string Player2) {
    TGame game;
    for (const char c : Moves) {
        game.Moves.push_back(c - '0');
    }
    game.Player1Name = std::move(Player1);
    game.Player2Name = std::move(Player2);
    return game;
}

// The review of a recorded game from its stored scores, judged again now.
TGameReview StoredReview(sqlite3* Db, std::int64_t Id, const TGame& Game) {
    // The moves come from Game and only the scores from the table; JudgeMoves then works out the
    // verdicts, which are not stored.
    TGameReview review = StartReview(Game);
    TStatement scores(Db, "SELECT number, c1, c2, c3, c4, c5, c6, c7 FROM move_scores "
                          "WHERE game = ?");
    scores.Bind(1, Id);
    while (scores.Step()) {
        const std::int64_t number = scores.Int(0);
        // Row numbers count from 1 and the vector from 0: number 1 fills Moves[0]. A row outside
        // the game is passed over.
        if (number < 1 || number > static_cast<std::int64_t>(review.Moves.size())) {
            continue;
        }
        TMoveReview& move = review.Moves[static_cast<std::size_t>(number - 1)];
        if (move.Verdict == TVerdict::AfterEnd) {
            continue;
        }
        for (int c = 1; c <= TPosition::Width; ++c) {
            // Column 0 of the query is the move number, so result column c is exactly board column
            // c. NULL stands for NoScore, as RecordGame writes it.
            move.Scores[c] = scores.Null(c) ? NoScore : static_cast<int>(scores.Int(c));
        }
        move.Scored = true;
    }
    // Moves after the end of the game need no score. A game with no moves counts as complete.
    review.Complete = std::all_of(review.Moves.begin(), review.Moves.end(), [](const auto& M) {
        return M.Scored || M.Verdict == TVerdict::AfterEnd;
    });
    JudgeMoves(review);
    return review;
}

// Makes a typed name match literally: a_b becomes a\_b, so the underscore no longer stands for any
// character.
std::string Escaped(const std::string& Text) { // for LIKE ... ESCAPE '\'
    std::string escaped;
    for (const char c : Text) {
        if (c == '%' || c == '_' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// Makes each folder from the top down. For /home/a/b the search starts past the leading slash and
// tries /home, /home/a, then, when no slash is left, the whole path. A name that already exists is
// no failure. New folders are open to their owner only.
bool MakeFolders(const std::string& Folder) {
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = Folder.find('/', slash + 1);
        const std::string part = Folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// Damaged is the outcome that gets the file moved aside; Newer and Unavailable leave it in place
// and set the notice.
enum class TOpen { Good, Damaged, Newer, Unavailable };

} // namespace

std::string TLibrary::DefaultPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string folder;
    // With XDG_DATA_HOME=/data the result is /data/quorvel/quorvel.sqlite. The folders are not
    // made here but on opening.
    if (data && data[0] == '/') {
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : "") + "/.local/share";
    }
    return folder + "/quorvel/quorvel.sqlite";
}

TLibrary::TLibrary(std::string Path) : FPath(std::move(Path)) {
    // Another process making or converting the file holds locks that SQLite's own wait does
    // not cover: tried again a while.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyMilliseconds);
    std::string why = OpenChecked();
    // Only a lock held elsewhere is worth waiting for; any other failure ends the loop at once.
    // The steady clock keeps the limit right when the system time is changed.
    while (!Db && Busy && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Drops the notice of the failed attempt, so that a later success leaves none behind.
        FNotice.clear();
        why = OpenChecked();
    }
    // OpenChecked gives a reason only for a damaged file. One that is locked, newer or unavailable
    // gives an empty string and is never renamed.
    if (!why.empty()) {
        MoveAside(why);
    }
}

TLibrary::~TLibrary() {
    Close();
}

void TLibrary::Close() {
    // Closing a null handle does nothing, so this may be called repeatedly. Clearing Db is what
    // makes Usable() false.
    sqlite3_close_v2(Db);
    Db = nullptr;
}

// Ends in one of three ways: an empty string with Db open; an empty string with Db null and
// FNotice set; or a reason with Db null, which asks the constructor to move the file aside.
std::string TLibrary::OpenChecked() {
    Busy = false;
    const std::size_t slash = FPath.rfind('/');
    // A bare file name, or a file directly under the root, has no folder to make.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(FPath.substr(0, slash))) {
        FNotice = "La bibliothèque de parties ne peut pas être créée : dossier " +
                  FPath.substr(0, slash) + " impossible à créer.";
        return "";
    }
    // Closes the database before anything else, so that MoveAside never renames a file still open
    // here. Only Damaged passes its reason back to the caller.
    const auto fail = [this](TOpen Kind, const std::string& Why) {
        Close();
        if (Kind == TOpen::Unavailable) {
            FNotice = "La bibliothèque de parties ne peut pas être ouverte (" + Why +
                      ") : les parties ne sont pas enregistrées.";
            return std::string();
        }
        if (Kind == TOpen::Newer) {
            FNotice = "La bibliothèque de parties vient d'une version plus récente de Quorvel : "
                      "elle n'est pas modifiée, les parties ne sont pas enregistrées.";
            return std::string();
        }
        return Why;
    };
    int rc =
        sqlite3_open_v2(FPath.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite can hand back a handle even when opening fails; fail() closes it. A regular file at
    // the path counts as damaged, while a missing file or a folder there means unavailable.
    if (rc != SQLITE_OK) {
        struct stat info {};
        const bool file = stat(FPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        return fail(file ? TOpen::Damaged : TOpen::Unavailable, Words(rc));
    }
    // Set before the first query, so that even the integrity check waits for a lock instead of
    // failing at once.
    sqlite3_busy_timeout(Db, BusyMilliseconds);
    sqlite3_extended_result_codes(Db, 1);
    try {
        std::vector<std::string> check;
        {
            // The inner block finalizes the statement before fail() can close the database.
            TStatement integrity(Db, "PRAGMA integrity_check");
            while (integrity.Step()) {
                check.push_back(integrity.Text(0));
            }
        }
        // A sound database answers with the single row "ok"; otherwise the rows describe problems.
        if (check != std::vector<std::string>{"ok"}) {
            return fail(TOpen::Damaged, "sa vérification d'intégrité a échoué");
        }
        std::int64_t found = 0;
        {
            TStatement version(Db, "PRAGMA user_version");
            version.Step();
            found = version.Int(0);
        }
        if (found > LibrarySchemaVersion) {
            return fail(TOpen::Newer, "");
        }
        // WAL lets other processes read while one writes, and the file remembers it. The two
        // settings after it belong to the connection and must be made at each open.
        Exec(Db, "PRAGMA journal_mode = WAL");
        Exec(Db, "PRAGMA synchronous = FULL");
        Exec(Db, "PRAGMA foreign_keys = ON");
        // SQLite gives a new file version 0, but a database made by another program can have it
        // too.
        if (found == 0) {
            // Another process may have made it since: looked at again under the write lock.
            bool foreign = false;
            {
                TTransaction transaction(Db);
                TStatement version(Db, "PRAGMA user_version");
                version.Step();
                found = version.Int(0);
                // Ends the read, so that this statement is no longer active when the tables are
                // made and committed.
                version.Reset();
                if (found == 0) {
                    // Version 0 with tables already present means the file belongs to something
                    // else; an empty one counts 0 and may be filled.
                    TStatement count(Db, "SELECT count(*) FROM sqlite_master");
                    count.Step();
                    foreign = count.Int(0) != 0;
                }
                if (found == 0 && !foreign) {
                    Exec(Db, Schema);
                    Exec(Db,
                         ("PRAGMA user_version = " + std::to_string(LibrarySchemaVersion)).c_str());
                    transaction.Commit();
                }
            }
            // Waits until the block has ended, so that the rollback is done before fail() closes
            // the database.
            if (foreign) {
                return fail(TOpen::Damaged, "ce n'est pas une bibliothèque de Quorvel");
            }
            // The second look may have found a library just made by a newer program.
            if (found > LibrarySchemaVersion) {
                return fail(TOpen::Newer, "");
            }
        }
    } catch (const ELibraryError&) {
        const int code = sqlite3_extended_errcode(Db) & 0xFF;
        Busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        // These two codes condemn the file itself. Anything else, such as a lock or a full disk,
        // may pass, so the file stays where it is.
        if (code == SQLITE_NOTADB) {
            return fail(TOpen::Damaged, "ce n'est pas une base de données");
        }
        if (code == SQLITE_CORRUPT) {
            return fail(TOpen::Damaged, "pages illisibles");
        }
        return fail(TOpen::Unavailable, Words(code));
    }
    return "";
}

// Expects the database to be closed already. On success Db holds a new, empty library; otherwise
// it stays null.
void TLibrary::MoveAside(const std::string& Why) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string aside = FPath + ".endommagee-" + stamp;
    struct stat info {};
    // rename() silently replaces an existing file, so a free name is sought first, adding -2, -3
    // and so on. lstat also sees a link whose target is gone.
    for (int n = 2; lstat(aside.c_str(), &info) == 0; ++n) {
        aside = FPath + ".endommagee-" + stamp + "-" + std::to_string(n);
    }
    if (std::rename(FPath.c_str(), aside.c_str()) != 0) {
        FNotice = "La bibliothèque de parties est endommagée (" + Why +
                  ") et ne peut pas être mise de côté : elle n'est pas modifiée, les parties ne "
                  "sont pas enregistrées.";
        return;
    }
    // Its journal holds part of its data: it goes with it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string from = FPath + suffix;
        if (lstat(from.c_str(), &info) == 0) {
            std::rename(from.c_str(), (aside + suffix).c_str());
        }
    }
    FMovedAside = aside;
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole name is shown.
    const std::string shown = aside.substr(aside.rfind('/') + 1);
    // Tried once only, without another move. The notice is written after this call because
    // OpenChecked may set its own.
    if (const std::string again = OpenChecked(); !again.empty() || !Db) {
        FNotice = "La bibliothèque de parties était endommagée (" + Why +
                  ") : elle a été mise de côté sous le nom « " + shown +
                  " », et une nouvelle ne peut pas être commencée.";
        Close();
        return;
    }
    FNotice = "La bibliothèque de parties était endommagée (" + Why +
              ") : elle a été mise de côté sous le nom « " + shown +
              " » et une nouvelle a été commencée.";
}

namespace {

// Stops a method with an ELibraryError before a null handle reaches SQLite.
sqlite3* Open(sqlite3* Db) {
    if (!Db) {
        throw ELibraryError("bibliothèque de parties : indisponible");
    }
    return Db;
}

// The UNIQUE constraint covers these same three columns, so there is at most one row to find.
std::optional<std::int64_t> GameId(sqlite3* Db, const TGame& Game) {
    TStatement find(Db, "SELECT id FROM games WHERE moves = ? AND player1 = ? AND player2 = ?");
    find.Bind(1, MovesText(Game)).BindBlob(2, Game.Player1Name).BindBlob(3, Game.Player2Name);
    if (!find.Step()) {
        return std::nullopt;
    }
    return find.Int(0);
}

// An unknown player gets a default TRating; nothing is stored until a try is recorded.
TRating StoredRating(sqlite3* Db, const std::string& Player) {
    TStatement find(Db, "SELECT rating, deviation, volatility FROM ratings WHERE player = ?");
    find.Bind(1, Player);
    if (!find.Step()) {
        return {};
    }
    return {find.Real(0), find.Real(1), find.Real(2)};
}

} // namespace

std::int64_t TLibrary::RecordGame(const TGameReview& Review, const std::string& When) {
    sqlite3* db = Open(Db);
    const TGame& game = Review.Game;
    TTransaction transaction(db);
    {
        TStatement insert(db, "INSERT INTO games (moves, player1, player2, player1_shown, "
                              "player2_shown, first_recorded, result) VALUES (?, ?, ?, ?, ?, ?, ?) "
                              "ON CONFLICT (moves, player1, player2) DO NOTHING");
        insert.Bind(1, MovesText(game))
            .BindBlob(2, game.Player1Name)
            .BindBlob(3, game.Player2Name)
            .Bind(4, DisplayName(game.Player1Name, 1))
            .Bind(5, DisplayName(game.Player2Name, 2))
            .Bind(6, When.empty() ? NowUtc() : When)
            .Bind(7, ResultKey(Review.Result));
        // For a game already present the conflict clause inserts nothing, which keeps the first
        // date and the first result.
        insert.Step();
    }
    // Looked up instead of taken from the last insert, which may have added no row. The game is
    // certainly there by now, inserted or found, so the value exists.
    const std::int64_t id = *GameId(db, game);
    // The key is game and number, so a move that already has scores keeps them and only missing
    // rows are added.
    TStatement scores(db, "INSERT OR IGNORE INTO move_scores (game, number, c1, c2, c3, c4, c5, "
                          "c6, c7) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const TMoveReview& move : Review.Moves) {
        if (!move.Scored) {
            continue;
        }
        scores.Bind(1, id).Bind(2, move.Number);
        for (int c = 1; c <= TPosition::Width; ++c) {
            // Parameters 1 and 2 are the game and the move number, so board column 1 binds to 3
            // and column 7 to 9.
            if (move.Scores[c] == NoScore) {
                scores.BindNull(c + 2);
            } else {
                scores.Bind(c + 2, move.Scores[c]);
            }
        }
        scores.Step();
        scores.Reset();
    }
    transaction.Commit();
    return id;
}

std::vector<TLibraryGame> TLibrary::Games(const TLibraryQuery& Query) {
    sqlite3* db = Open(Db);
    std::string sql = "SELECT id, moves, player1, player2, first_recorded, result, player1_shown, "
                      "player2_shown FROM games";
    // ?1 appears twice but is one parameter, bound once. Without a name the SQL has no parameter,
    // so the bind further down is skipped too.
    if (!Query.Name.empty()) {
        sql += " WHERE player1_shown LIKE ?1 ESCAPE '\\' OR player2_shown LIKE ?1 ESCAPE '\\'";
    }
    // The id settles equal dates. BestAccuracyFirst also starts from newest first, an order the
    // stable sort keeps among equal keys.
    sql += Query.Sort == TLibrarySort::OldestFirst ? " ORDER BY first_recorded, id"
                                                   : " ORDER BY first_recorded DESC, id DESC";
    TStatement list(db, sql.c_str());
    // Built piece by piece: GCC 12 at -O3 sees an overlap in "%" + name + "%" that is not there.
    std::string pattern = "%";
    pattern += Escaped(Query.Name);
    pattern += '%';
    if (!Query.Name.empty()) {
        list.Bind(1, pattern);
    }
    std::vector<TLibraryGame> games;
    std::vector<double> sortBy; // the précision sorted on, -1 for none
    while (list.Step()) {
        TLibraryGame entry;
        entry.Id = list.Int(0);
        entry.Game = GameOf(list.Text(1), list.Text(2), list.Text(3));
        entry.FirstRecorded = list.Text(4);
        // Runs a second query for each game, since both the result and the précisions come from
        // the judged review, not from the result column.
        const TGameReview review = StoredReview(db, entry.Id, entry.Game);
        entry.Result = review.Result;
        entry.Accuracy[0] = Accuracy(review, 1);
        entry.Accuracy[1] = Accuracy(review, 2);
        double key = -1;
        for (int side = 0; side < 2; ++side) {
            // The query does not tell which player matched, so the same pattern is tried on each
            // shown name. If only player 1 matches, with 80 against 92, the key is 80; without a
            // name it is 92.
            const bool matches =
                Query.Name.empty() ||
                sqlite3_strlike(pattern.c_str(), list.Text(6 + side).c_str(), '\\') == 0;
            if (matches && entry.Accuracy[side]) {
                key = std::max(key, *entry.Accuracy[side]);
            }
        }
        games.push_back(std::move(entry));
        sortBy.push_back(key);
    }
    if (Query.Sort == TLibrarySort::BestAccuracyFirst) {
        // Sorts positions rather than games, because the keys sit in a separate vector. Keys 80,
        // -1, 95 give the order 2, 0, 1, leaving the game without a précision last.
        std::vector<std::size_t> order(games.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t A, std::size_t B) { return sortBy[A] > sortBy[B]; });
        std::vector<TLibraryGame> sorted;
        for (const std::size_t i : order) {
            sorted.push_back(std::move(games[i]));
        }
        games = std::move(sorted);
    }
    return games;
}

std::optional<TGameReview> TLibrary::RecordedReview(const TGame& Game) {
    sqlite3* db = Open(Db);
    const std::optional<std::int64_t> id = GameId(db, Game);
    if (!id) {
        return std::nullopt;
    }
    TGameReview review = StoredReview(db, *id, Game);
    // A partly scored game is treated like an absent one, so that the caller searches it again.
    if (!review.Complete) {
        return std::nullopt;
    }
    return review;
}

bool TLibrary::RemoveGame(std::int64_t Id) {
    sqlite3* db = Open(Db);
    TTransaction transaction(db);
    // Scores go first, so that no row refers to a missing game at any point.
    TStatement scores(db, "DELETE FROM move_scores WHERE game = ?");
    scores.Bind(1, Id).Step();
    TStatement game(db, "DELETE FROM games WHERE id = ?");
    game.Bind(1, Id).Step();
    // Counts the rows of the latest DELETE only, so it must be read before another statement
    // changes rows. An unknown Id gives 0.
    const bool removed = sqlite3_changes(db) > 0;
    transaction.Commit();
    return removed;
}

TRating TLibrary::RecordTry(const std::string& Player, const TPuzzle& Puzzle, bool Solved,
                            double Seconds, const std::string& When) {
    sqlite3* db = Open(Db);
    // Takes the write lock before the old rating is read; otherwise two processes could both start
    // from the same rating and one try would be lost from it.
    TTransaction transaction(db);
    // The puzzle plays the part of an opponent rated by its band: a solved try scores 1, a failed
    // one 0.
    const TRating rating =
        Rated(StoredRating(db, Player), {{PuzzleRating(BandOf(Puzzle)), Solved ? 1.0 : 0.0}});
    TStatement insert(db, "INSERT INTO puzzle_tries (player, moves, col, score, solved, seconds, "
                          "tried_at, rating, deviation, volatility) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, Player)
        .Bind(2, Puzzle.Moves)
        .Bind(3, Puzzle.Column)
        .Bind(4, Puzzle.Score)
        .Bind(5, Solved ? 1 : 0)
        .Bind(6, Seconds)
        .Bind(7, When.empty() ? NowUtc() : When)
        .Bind(8, rating.Rating)
        .Bind(9, rating.Deviation)
        .Bind(10, rating.Volatility)
        .Step();
    // Keeps one current row per player, while puzzle_tries holds the same three values as history.
    TStatement store(db, "INSERT OR REPLACE INTO ratings (player, rating, deviation, volatility) "
                         "VALUES (?, ?, ?, ?)");
    store.Bind(1, Player)
        .Bind(2, rating.Rating)
        .Bind(3, rating.Deviation)
        .Bind(4, rating.Volatility)
        .Step();
    transaction.Commit();
    return rating;
}

TRating TLibrary::RatingOf(const std::string& Player) {
    return StoredRating(Open(Db), Player);
}

std::vector<TPuzzleTry> TLibrary::Tries(const std::string& Player) {
    // Ordered by id, that is by recording, so a caller's own When cannot shuffle the ratings. The
    // values below must follow the field order of TPuzzleTry.
    TStatement list(Open(Db), "SELECT moves, col, score, solved, seconds, tried_at, rating, "
                              "deviation, volatility FROM puzzle_tries WHERE player = ? "
                              "ORDER BY id");
    list.Bind(1, Player);
    std::vector<TPuzzleTry> tries;
    while (list.Step()) {
        tries.push_back(
            {Player,
             {list.Text(0), static_cast<int>(list.Int(1)), static_cast<int>(list.Int(2))},
             list.Int(3) != 0,
             list.Real(4),
             list.Text(5),
             {list.Real(6), list.Real(7), list.Real(8)}});
    }
    return tries;
}

std::vector<TAccuracyPoint> TLibrary::AccuracyOverTime(const std::string& Player) {
    std::vector<TAccuracyPoint> points;
    // Asks for every game and compares names itself, because a query by name would also match
    // parts of names and ignore case.
    for (const TLibraryGame& game : Games({"", TLibrarySort::OldestFirst})) {
        for (int side = 0; side < 2; ++side) {
            const std::string& name = side == 0 ? game.Game.Player1Name : game.Game.Player2Name;
            if (DisplayName(name, side + 1) == Player && game.Accuracy[side]) {
                points.push_back({game.FirstRecorded, game.Id, *game.Accuracy[side]});
                // At most one point per game, even when both players carry the same name; player 2
                // is then used only if player 1 has no précision.
                break;
            }
        }
    }
    return points;
}

std::string TLibrary::KeyboardName() {
    TStatement find(Open(Db), "SELECT value FROM settings WHERE key = 'keyboard'");
    return find.Step() ? find.Text(0) : std::string();
}

void TLibrary::SetKeyboardName(const std::string& Name) {
    sqlite3* db = Open(Db);
    TTransaction transaction(db);
    TStatement store(db, "INSERT OR REPLACE INTO settings (key, value) VALUES ('keyboard', ?)");
    store.Bind(1, Name).Step();
    transaction.Commit();
}

TGameReview ReviewRecorded(TLibrary& Library, const TGame& Game, TReviewOptions Options,
                           int* Searched) {
    // Atomic, so that the count stays right if moves are scored on several threads.
    std::atomic<int> scored = 0;
    const auto count = [&] {
        if (Searched) {
            *Searched = scored;
        }
    };
    if (Library.Usable()) {
        try {
            // Returns before any search, with the count still 0. An error while reading is
            // swallowed and leads to the search below.
            if (std::optional<TGameReview> recorded = Library.RecordedReview(Game)) {
                count();
                return *recorded;
            }
        } catch (const ELibraryError&) {
        }
    }
    // Wraps the caller's callback: each scored move is counted, then passed on if a callback was
    // given.
    Options.MoveScored = [&scored, then = std::move(Options.MoveScored)](const TMoveReview& M) {
        ++scored;
        if (then) {
            then(M);
        }
    };
    TGameReview review = ReviewGame(Game, Options);
    count();
    // An incomplete review is returned but not stored. A failed write is ignored, as the review
    // itself is still good to return.
    if (review.Complete && Library.Usable()) {
        try {
            Library.RecordGame(review);
        } catch (const ELibraryError&) {
        }
    }
    return review;
}

} // namespace Quorvel
