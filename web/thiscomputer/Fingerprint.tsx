// A server certificate's fingerprint ("AB:CD:…"), in a monospaced box that wraps only between
// its groups, so a person can read it aloud and compare it group by group.
import { Fragment } from 'preact';

export function Fingerprint({ value }: { value: string }) {
  const groups = value.split(':');
  return (
    <code class="fingerprint-text">
      {groups.map((group, i) => (
        <Fragment key={i}>
          {group}
          {i < groups.length - 1 && ':'}
          {i < groups.length - 1 && <wbr />}
        </Fragment>
      ))}
    </code>
  );
}
