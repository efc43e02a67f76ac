// The insurer report ("Prestaciones por obra social") as the screen and the paper show it: the
// month offered first, the money and count texts, the spreadsheet's suggested name. The core
// computes the report; these are presentation only.

import type { InsurerReportBlock, InsurerReportData, InsurerReportRow } from './contract.gen';
import { pesos } from './money';
import { todayInPractice } from '../ui/practiceTime';

/** The columns of a block's table, in the spreadsheet's order after its "Obra social". */
export const REPORT_COLUMNS = [
  'Fecha',
  'Hora',
  'Paciente',
  'DNI',
  'Plan',
  'N.º de afiliado',
  'Tipo',
  'Profesional',
  'Estado',
  'Copago',
] as const;

export const REPORT_FILTER = { name: 'Planilla CSV', extensions: ['csv'] };
export const SPREADSHEET_FILTER = { name: 'Planilla de Excel', extensions: ['xlsx'] };

/** "yyyy-MM" of the month before today's in the practice zone: the month usually billed. */
export function previousMonth(now: number = Date.now()): string {
  const [year, month] = todayInPractice(now).split('-').map(Number) as [number, number];
  const y = month === 1 ? year - 1 : year;
  const m = month === 1 ? 12 : month - 1;
  return `${String(y).padStart(4, '0')}-${String(m).padStart(2, '0')}`;
}

/** "$ 12.500"; an empty text for no amount. */
export function money(amount: number | null): string {
  return amount === null ? '' : `$ ${pesos(amount)}`;
}

/** "1 prestación" / "3 prestaciones". */
export function visitCount(visits: number): string {
  return visits === 1 ? '1 prestación' : `${visits} prestaciones`;
}

/** A block's foot: "3 prestaciones · Copagos $ 4.500". */
export function blockFoot(block: Pick<InsurerReportBlock, 'visits' | 'copay'>): string {
  return `${visitCount(block.visits)} · Copagos ${money(block.copay)}`;
}

/** The line over every block: "Total: 2 obras sociales · 5 prestaciones · Copagos $ 6.000". */
export function totalLine(report: InsurerReportData): string {
  const insurers = report.insurers.length === 1 ? '1 obra social' : `${report.insurers.length} obras sociales`;
  return `Total: ${insurers} · ${blockFoot(report)}`;
}

/** "Prestaciones-2026-03.csv", or ".xlsx". */
export function suggestedReportName(month: string, extension: 'csv' | 'xlsx' = 'csv'): string {
  return `Prestaciones-${month}.${extension}`;
}

// ---- The month's close ----

/** The coverage columns a block's table shows: those its insurer needs, or that a visit holds. */
export function coverageColumns(block: InsurerReportBlock): ('orderNumber' | 'token' | 'authorization')[] {
  const holds = (key: 'orderNumber' | 'token' | 'authorization') => block.rows.some((row) => row[key] !== '');
  const columns: ('orderNumber' | 'token' | 'authorization')[] = [];
  if (block.needs.order || holds('orderNumber')) columns.push('orderNumber');
  if (block.needs.token || holds('token')) columns.push('token');
  if (block.needs.authorization || holds('authorization')) columns.push('authorization');
  return columns;
}

export const COVERAGE_TITLES = { orderNumber: 'N.º de orden', token: 'Token', authorization: 'Autorización' } as const;

/** The rows shown: all of them, or only those that lack something. */
export function shownRows(block: InsurerReportBlock, onlyIncomplete: boolean): InsurerReportRow[] {
  return onlyIncomplete ? block.rows.filter((row) => row.missing.length > 0) : block.rows;
}

// ---- On paper ----

// A printed row is one line high, its texts cut to their column; with a signature line it is
// taller. A page of A4 holds this many of them under its heading and above its foot, so each
// insurer's pages can be counted before printing ("OSDE — hoja 2 de 3").
export const ROWS_PER_PAGE = 30;
export const SIGNED_ROWS_PER_PAGE = 17;

export interface SheetPage {
  block: InsurerReportBlock;
  rows: InsurerReportRow[];
  /** 1-based, within the insurer. */
  page: number;
  pages: number;
}

/** The report's printed pages: each insurer's visits cut into pages of their own. */
export function sheetPages(report: InsurerReportData): SheetPage[] {
  return report.insurers.flatMap((block) => {
    const size = block.needs.signature ? SIGNED_ROWS_PER_PAGE : ROWS_PER_PAGE;
    const pages = Math.max(1, Math.ceil(block.rows.length / size));
    return Array.from({ length: pages }, (_, index) => ({
      block,
      rows: block.rows.slice(index * size, (index + 1) * size),
      page: index + 1,
      pages,
    }));
  });
}

/** "OSDE — hoja 2 de 3". */
export function pageTitle(page: Pick<SheetPage, 'block' | 'page' | 'pages'>): string {
  return `${page.block.name} — hoja ${page.page} de ${page.pages}`;
}

/** "Marzo de 2026". */
export function monthHeading(report: Pick<InsurerReportData, 'monthLabel'>): string {
  return report.monthLabel.charAt(0).toUpperCase() + report.monthLabel.slice(1);
}
