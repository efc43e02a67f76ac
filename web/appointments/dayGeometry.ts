// The day grid's measures: which hours it spans, where a card sits and how tall it is, and which
// time a click on free space means. Everything is in minutes of the day (0 … 1440) and pixels.

import { clockMinutes } from '../ui/practiceTime';

export const PX_PER_MINUTE = 2;
export const TIME_COLUMN_PX = 56;
export const MIN_COLUMN_PX = 180;
export const MIN_CARD_PX = 22;
// A card shorter than this by its duration (under 20 minutes) shows one line only.
export const SHORT_CARD_PX = 40;
export const CLICK_STEP_MINUTES = 15;
const DEFAULT_RANGE: TimeRange = { start: 480, end: 1200 };

export interface TimeRange {
  start: number;
  end: number;
}

export interface Span {
  start: number;
  end: number;
}

/** A rule's "HH:mm" start and end as a span; null when either is not a clock time. */
export function ruleSpan(rule: { start?: unknown; end?: unknown }): Span | null {
  const start = typeof rule.start === 'string' ? clockMinutes(rule.start) : Number.NaN;
  const end = typeof rule.end === 'string' ? clockMinutes(rule.end) : Number.NaN;
  if (Number.isNaN(start) || Number.isNaN(end) || end <= start) return null;
  return { start, end };
}

/**
 * The hours the grid shows: from the earliest to the latest of the day's rules and shown
 * appointments, widened to whole hours; 08:00 to 20:00 when there is nothing.
 */
export function timeRange(spans: readonly Span[]): TimeRange {
  if (spans.length === 0) return DEFAULT_RANGE;
  let start = Infinity;
  let end = -Infinity;
  for (const span of spans) {
    start = Math.min(start, span.start);
    end = Math.max(end, span.end);
  }
  return { start: Math.floor(start / 60) * 60, end: Math.min(1440, Math.ceil(end / 60) * 60) };
}

export function rangeHeightPx(range: TimeRange): number {
  return (range.end - range.start) * PX_PER_MINUTE;
}

export interface CardBox {
  top: number;
  height: number;
  /** One line only, without the meta line. */
  short: boolean;
}

export function cardBox(span: Span, rangeStart: number): CardBox {
  const byDuration = (span.end - span.start) * PX_PER_MINUTE;
  return {
    top: (span.start - rangeStart) * PX_PER_MINUTE + 1,
    height: Math.max(byDuration - 2, MIN_CARD_PX),
    short: byDuration < SHORT_CARD_PX,
  };
}

/** The time a click `offsetPx` below the column's top asks for, rounded down to 15 minutes. */
export function clickMinute(range: TimeRange, offsetPx: number): number {
  const minute = range.start + Math.max(0, offsetPx) / PX_PER_MINUTE;
  const rounded = Math.floor(minute / CLICK_STEP_MINUTES) * CLICK_STEP_MINUTES;
  // the last pixel of the grid still means the last quarter of an hour that fits the day
  return Math.min(rounded, Math.min(range.end, 1440) - CLICK_STEP_MINUTES);
}

/** The minutes that carry a label and a dashed line: every half hour, both ends included. */
export function halfHours(range: TimeRange): number[] {
  const marks: number[] = [];
  for (let minute = range.start; minute <= range.end; minute += 30) marks.push(minute);
  return marks;
}

/** The pixel offset of a minute inside the grid's body. */
export function minuteOffsetPx(minute: number, rangeStart: number): number {
  return (minute - rangeStart) * PX_PER_MINUTE;
}
