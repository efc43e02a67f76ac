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
CREATE INDEX IF NOT EXISTS quelvo_changes_commit ON quelvo_changes (commit_id);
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
// and where a computer loading everything now starts.
constexpr const char* kFollowFunctionsSql = R"sql(
CREATE OR REPLACE FUNCTION quelvo_identity() RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT 'quelvo_docs'::regclass::oid::text || '.' || 'quelvo_meta'::regclass::oid::text
         || '.' || m.identity FROM quelvo_meta m $f$;
CREATE OR REPLACE FUNCTION quelvo_follows(since bigint, anchor text, seen text) RETURNS boolean
LANGUAGE sql STABLE AS $f$
  SELECT quelvo_identity() = seen AND m.trimmed_through <= since AND (
    (since = m.trimmed_through AND m.trimmed_commit IS NOT DISTINCT FROM anchor)
    OR EXISTS (SELECT 1 FROM quelvo_changes c
               WHERE c.seq = since AND c.commit_id IS NOT DISTINCT FROM anchor))
  FROM quelvo_meta m $f$;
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
  i integer;
BEGIN
  PERFORM pg_advisory_xact_lock(7513920461);
  SELECT max(c.seq) INTO last_seq FROM quelvo_changes c WHERE c.commit_id = commit_key;
  IF last_seq IS NOT NULL THEN outcome := 'landed'; RETURN; END IF;
  last_seq := 0;
  IF since >= 0 THEN
    IF NOT coalesce(quelvo_follows(since, anchor, seen), false) THEN
      outcome := 'reload'; RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM quelvo_changes c WHERE c.seq > since) THEN
      outcome := 'outdated'; RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM unnest(paths, string_to_array(expects, NULL)) AS o(p, e)
               WHERE o.e <> '.' AND
                     (o.e = 'p') <> EXISTS (SELECT 1 FROM quelvo_docs d WHERE d.path = o.p)) THEN
      outcome := 'diverged'; RETURN;
    END IF;
  END IF;
  SELECT o.p INTO at_path FROM unnest(paths, string_to_array(expects, NULL)) AS o(p, e)
   WHERE o.e = 'n' AND EXISTS (SELECT 1 FROM quelvo_docs d WHERE d.path = o.p) LIMIT 1;
  IF at_path IS NOT NULL THEN outcome := 'exists'; RETURN; END IF;
  FOR i IN 1 .. coalesce(array_length(paths, 1), 0) LOOP
    IF datas[i] IS NULL THEN
      DELETE FROM quelvo_docs WHERE path = paths[i];
    ELSE
      INSERT INTO quelvo_docs (path, parent, seq, data)
        VALUES (paths[i], parents[i], nextval('quelvo_doc_seq'), datas[i])
        ON CONFLICT (path) DO UPDATE SET data = EXCLUDED.data;
    END IF;
    INSERT INTO quelvo_changes (path, commit_id) VALUES (paths[i], commit_key)
      RETURNING seq INTO last_seq;
  END LOOP;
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
