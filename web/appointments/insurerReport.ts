// The insurer report ("Prestaciones por obra social") as the screen and the paper show it: the
// month offered first, the money and count texts, the spreadsheet's suggested name. The core
// computes the report; these are presentation only.

import type { InsurerReportBlock, InsurerReportData } from '../store';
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

/** "Prestaciones-2026-03.csv". */
export function suggestedReportName(month: string): string {
  return `Prestaciones-${month}.csv`;
}

/** "Marzo de 2026". */
export function monthHeading(report: Pick<InsurerReportData, 'monthLabel'>): string {
  return report.monthLabel.charAt(0).toUpperCase() + report.monthLabel.slice(1);
}
