// Timestamp: a point in time as whole seconds since the epoch and the nanoseconds of that
// second, made from and read as whole milliseconds. It travels to and from the host as
// {"__ts": milliseconds}.
export class Timestamp {
  readonly seconds: number;
  readonly nanoseconds: number;

  constructor(seconds: number, nanoseconds: number) {
    this.seconds = seconds;
    this.nanoseconds = nanoseconds;
  }

  static fromMillis(millis: number): Timestamp {
    const seconds = Math.floor(millis / 1000);
    return new Timestamp(seconds, Math.round((millis - seconds * 1000) * 1_000_000));
  }

  static fromDate(date: Date): Timestamp {
    return Timestamp.fromMillis(date.getTime());
  }

  static now(): Timestamp {
    return Timestamp.fromMillis(Date.now());
  }

  toMillis(): number {
    return this.seconds * 1000 + Math.floor(this.nanoseconds / 1_000_000);
  }

  toDate(): Date {
    return new Date(this.toMillis());
  }

  isEqual(other: unknown): boolean {
    return (
      other instanceof Timestamp &&
      other.seconds === this.seconds &&
      other.nanoseconds === this.nanoseconds
    );
  }

  // Sixteen digits, so that comparing two instants from 1970 on as text orders them.
  valueOf(): string {
    return String(this.toMillis()).padStart(16, '0');
  }

  toJSON(): { __ts: number } {
    return { __ts: this.toMillis() };
  }
}
