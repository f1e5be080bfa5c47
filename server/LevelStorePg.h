// The PostgreSQL side of the store (LevelStore.h): the same operations,
// called by the LevelStore functions when the store is on PostgreSQL.
#pragma once

#include "LevelStore.h"

// True for "postgresql://..." and "postgres://..." addresses.
bool isPostgresAddress(const std::string &address);
// Connects and creates the tables; null (and a message) on failure.
PgPool *pgOpen(const std::string &address);
void pgClose(PgPool *pool);
bool pgHealthy(PgPool *pool);
UserRecord pgFindUser(PgPool *pool, const std::string &name);
int pgCreateUser(PgPool *pool, const std::string &name, const std::string &hash);
bool pgReplaceUserHash(PgPool *pool, int userId, const std::string &oldHash, const std::string &newHash);
int64_t pgLoginLockedUntil(PgPool *pool, const std::string &name, const std::string &address);
int64_t pgRecordLoginFailure(PgPool *pool, const std::string &name, const std::string &address, int64_t now);
void pgClearLoginFailures(PgPool *pool, const std::string &name, const std::string &address);
bool pgCreateSession(PgPool *pool, const std::string &token, int userId, int64_t now);
int pgSessionUser(PgPool *pool, const std::string &token, int64_t now, std::string *name);
int64_t pgLevelGeneration(PgPool *pool);
bool pgQueryLevels(PgPool *pool, const LevelQuery &query, std::vector<LevelRow> &rows, int *page, int *pageCount);
AddOutcome pgAddLevel(PgPool *pool, const NewLevel &level, LevelWriter writer, void *context, int *id,
                      const NewRun *clearRun);
bool pgTidyTitleIndex(PgPool *pool);
bool pgLevelBytes(PgPool *pool, int levelId, std::string &bytes);
VoteOutcome pgVoteLevel(PgPool *pool, int levelId, int userId, char value);
RunOutcome pgAddRun(PgPool *pool, const NewRun &run, int *rank);
bool pgLevelBoard(PgPool *pool, int levelId, int userId, std::vector<BoardRun> &top, BoardRun *own, int *ownRank);
bool pgRunBytes(PgPool *pool, int runId, std::string &bytes);
