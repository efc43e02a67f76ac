#include "core/db/server_schema.h"

namespace quelvo::server_schema {
namespace {

// The tables. `parent` is the collection a row lies directly in, so a scan reads its rows and
// nothing below them. Columns added later are added with IF NOT EXISTS, so a server set up by
// an older version is brought up to date.
constexpr const char* kTablesSql = R"sql(
CREATE TABLE IF NOT EXISTS quelvo_docs (
  path text COLLATE "C" PRIMARY KEY,
  parent text COLLATE "C" NOT NULL,
  seq bigint NOT NULL,
  data text NOT NULL);
CREATE INDEX IF NOT EXISTS quelvo_docs_parent ON quelvo_docs (parent, path);
CREATE SEQUENCE IF NOT EXISTS quelvo_doc_seq;
CREATE TABLE IF NOT EXISTS quelvo_changes (
  seq bigserial PRIMARY KEY,
  path text COLLATE "C" NOT NULL);
ALTER TABLE quelvo_changes ADD COLUMN IF NOT EXISTS at timestamptz NOT NULL DEFAULT now();
ALTER TABLE quelvo_changes ADD COLUMN IF NOT EXISTS commit_id text;
-- By commit and change, so the change where a commit landed is one step away, never a walk back
-- through every change row.
CREATE INDEX IF NOT EXISTS quelvo_changes_by_commit ON quelvo_changes (commit_id, seq);
CREATE TABLE IF NOT EXISTS quelvo_daily_copies (day text PRIMARY KEY);
-- One row: the random half of the data's identity, how many times a restore replaced the
-- documents, and the last change row trimmed away (restores trim them all) with its commit id.
CREATE TABLE IF NOT EXISTS quelvo_meta (
  one boolean PRIMARY KEY DEFAULT true CHECK (one),
  generation bigint NOT NULL DEFAULT 0,
  trimmed_through bigint NOT NULL DEFAULT 0);
ALTER TABLE quelvo_meta ADD COLUMN IF NOT EXISTS identity text NOT NULL
  DEFAULT gen_random_uuid()::text;
ALTER TABLE quelvo_meta ADD COLUMN IF NOT EXISTS trimmed_commit text;
INSERT INTO quelvo_meta DEFAULT VALUES ON CONFLICT DO NOTHING;
)sql";

// A document's text at a field path, or nothing when the row is not JSON or lacks the field: a
// damaged row fails neither a write nor a lookup's index. Immutable, so an index may keep it.
constexpr const char* kFieldFunctionSql = R"sql(
CREATE OR REPLACE FUNCTION quelvo_field(data text, field text[]) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN RETURN data::jsonb #>> field; EXCEPTION WHEN others THEN RETURN NULL; END $f$;
)sql";

// The data's identity, whether a computer's place in the change rows still leads to the server,
// and where a computer loading everything now starts. The first two run at every commit and
// catch-up: in PL/pgSQL, whose plans a session keeps, where a plain SQL function is planned at
// every call.
constexpr const char* kFollowFunctionsSql = R"sql(
CREATE OR REPLACE FUNCTION quelvo_identity() RETURNS text LANGUAGE plpgsql STABLE AS $f$
BEGIN
  RETURN (SELECT 'quelvo_docs'::regclass::oid::text || '.' || 'quelvo_meta'::regclass::oid::text
                 || '.' || m.identity FROM quelvo_meta m);
END $f$;
CREATE OR REPLACE FUNCTION quelvo_follows(since bigint, anchor text, seen text) RETURNS boolean
LANGUAGE plpgsql STABLE AS $f$
DECLARE
  m quelvo_meta;
BEGIN
  SELECT * INTO m FROM quelvo_meta;
  RETURN quelvo_identity() = seen AND m.trimmed_through <= since AND (
    (since = m.trimmed_through AND m.trimmed_commit IS NOT DISTINCT FROM anchor)
    OR EXISTS (SELECT 1 FROM quelvo_changes c
               WHERE c.seq = since AND c.commit_id IS NOT DISTINCT FROM anchor));
END $f$;
CREATE OR REPLACE FUNCTION quelvo_horizon(OUT data_identity text, OUT last_seq bigint,
                                          OUT last_commit text)
LANGUAGE sql STABLE AS $f$
  SELECT quelvo_identity(), h.s,
         CASE WHEN h.s = m.trimmed_through THEN m.trimmed_commit
              ELSE (SELECT c.commit_id FROM quelvo_changes c WHERE c.seq = h.s) END
  FROM quelvo_meta m,
       LATERAL (SELECT greatest(m.trimmed_through,
                                (SELECT coalesce(max(c.seq), 0) FROM quelvo_changes c)) AS s) h $f$;
)sql";

// One commit, whole, in the server: the lock is taken and let go inside the call's own
// transaction. An id already among the change rows is answered without writing again. With a
// `since` of 0 or more, the commit is refused when change rows can no longer bring that
// computer up to the server, when any other commit came after `since`, or when a document is
// not where the computer's memory had it; and any commit is refused when a path it creates
// without having read it exists (`at_path` names it). Nothing is written then.
constexpr const char* kCommitFunctionSql = R"sql(
CREATE OR REPLACE FUNCTION quelvo_commit(commit_key text, since bigint, anchor text, seen text,
    paths text[], parents text[], datas text[], expects text,
    OUT outcome text, OUT last_seq bigint, OUT at_path text)
LANGUAGE plpgsql AS $f$
DECLARE
  follows boolean;
  newest bigint;
  diverged boolean;
BEGIN
  PERFORM pg_advisory_xact_lock(7513920461);
  -- Where this id landed, if it did; whether memory at `since` still follows the server; the
  -- newest change, one step down the key whatever the table holds.
  SELECT (SELECT max(c.seq) FROM quelvo_changes c WHERE c.commit_id = commit_key),
         since < 0 OR coalesce(quelvo_follows(since, anchor, seen), false),
         coalesce((SELECT max(c.seq) FROM quelvo_changes c), 0)
    INTO last_seq, follows, newest;
  IF last_seq IS NOT NULL THEN outcome := 'landed'; RETURN; END IF;
  last_seq := 0;
  IF NOT follows THEN outcome := 'reload'; RETURN; END IF;
  IF since >= 0 AND newest > since THEN outcome := 'outdated'; RETURN; END IF;
  -- Every path the commit has an expectation of, looked up once.
  SELECT coalesce(bool_or(o.e IN ('p', 'a') AND (o.e = 'p') <> h.here), false),
         min(o.p) FILTER (WHERE o.e = 'n' AND h.here)
    INTO diverged, at_path
    FROM unnest(paths, string_to_array(expects, NULL)) AS o(p, e),
         LATERAL (SELECT EXISTS (SELECT 1 FROM quelvo_docs d WHERE d.path = o.p) AS here) h
   WHERE o.e IN ('p', 'a', 'n');
  IF since >= 0 AND diverged THEN outcome := 'diverged'; RETURN; END IF;
  IF at_path IS NOT NULL THEN outcome := 'exists'; RETURN; END IF;
  -- New documents and change rows numbered in the commit's order (sorted before numbered).
  INSERT INTO quelvo_docs (path, parent, seq, data)
    SELECT o.p, o.parent, nextval('quelvo_doc_seq'), o.d
      FROM unnest(paths, parents, datas) WITH ORDINALITY AS o(p, parent, d, n)
     WHERE o.d IS NOT NULL ORDER BY o.n
    ON CONFLICT (path) DO UPDATE SET data = EXCLUDED.data;
  DELETE FROM quelvo_docs
   WHERE path IN (SELECT o.p FROM unnest(paths, datas) AS o(p, d) WHERE o.d IS NULL);
  WITH added AS (
    INSERT INTO quelvo_changes (path, commit_id)
      SELECT o.p, commit_key FROM unnest(paths) WITH ORDINALITY AS o(p, n) ORDER BY o.n
      RETURNING seq)
  SELECT max(seq) INTO last_seq FROM added;
  PERFORM pg_notify('quelvo_changes', '');
  outcome := 'applied';
END $f$;
)sql";

// The program role's own waits, for every session it opens, this program's or another tool's.
// A role may set its own defaults; one that may not (a narrower role made by hand) still gets
// them from each of the program's connections (sessionOptions).
constexpr const char* kRoleSettingsSql = R"sql(
DO $f$
DECLARE
  wanted text[] := ARRAY['lock_timeout=3s', 'idle_in_transaction_session_timeout=4s'];
  have text[];
BEGIN
  SELECT setconfig INTO have FROM pg_db_role_setting
   WHERE setdatabase = 0 AND setrole = (SELECT oid FROM pg_roles WHERE rolname = current_user);
  IF have IS NULL OR NOT have @> wanted THEN
    ALTER ROLE CURRENT_USER SET lock_timeout = '3s';
    ALTER ROLE CURRENT_USER SET idle_in_transaction_session_timeout = '4s';
  END IF;
EXCEPTION WHEN insufficient_privilege THEN NULL;
END $f$;
)sql";

}  // namespace

std::string setUpScript() {
  std::string script = "SELECT pg_advisory_xact_lock(" + std::string(kCommitLockKey) + ");";
  for (const char* part :
       {kTablesSql, kFieldFunctionSql, kFollowFunctionsSql, kCommitFunctionSql, kRoleSettingsSql}) {
    script += part;
  }
  return script;
}

std::string sessionOptions() {
  const auto millis = [](std::chrono::seconds s) {
    return std::to_string(std::chrono::milliseconds(s).count());
  };
  return "-c lock_timeout=" + millis(kLockWait) +
         " -c idle_in_transaction_session_timeout=" + millis(kIdleInTransaction) +
         " -c tcp_keepalives_idle=2 -c tcp_keepalives_interval=1 -c tcp_keepalives_count=2"
         " -c tcp_user_timeout=3000";
}

}  // namespace quelvo::server_schema
