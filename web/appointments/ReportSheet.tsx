// The insurer report on paper: a page per insurer, headed by the practice's name, the insurer and
// the month, with its visits and its totals below. Like the day's sheet it is its own render root
// at the end of the page's body, hidden on screen, and it carries the day sheet's class so that
// one print style sheet lays out whichever of the two is drawn.

import './daySheet.css';

import { render } from 'preact';
import { useEffect } from 'preact/hooks';

import type { InsurerReportData } from '../store';
import { REPORT_COLUMNS, blockFoot, money, monthHeading } from './insurerReport';
import { usePrintRoot } from './printRoot';

interface ReportSheetProps {
  practiceName: string;
  report: InsurerReportData;
}

export function ReportSheet({ practiceName, report }: ReportSheetProps) {
  const host = usePrintRoot('day-sheet report-sheet');
  useEffect(() => {
    const month = monthHeading(report);
    render(
      <>
        {report.insurers.length === 0 && (
          <section class="sheet-page">
            <header class="sheet-head">
              <p class="sheet-practice">{practiceName}</p>
              <div class="sheet-title">
                <h1>Prestaciones por obra social</h1>
                <p class="sheet-date">{month}</p>
              </div>
            </header>
            <p class="sheet-empty">Sin prestaciones.</p>
          </section>
        )}
        {report.insurers.map((block) => (
          <section key={block.insurerId ?? ''} class="sheet-page">
            <header class="sheet-head">
              <p class="sheet-practice">{practiceName}</p>
              <div class="sheet-title">
                <h1>{block.name}</h1>
                <p class="sheet-date">{month}</p>
              </div>
              <p class="sheet-specialties">Prestaciones por obra social</p>
            </header>
            <table class="sheet-table">
              <thead>
                <tr>
                  {REPORT_COLUMNS.map((column) => (
                    <th key={column}>{column}</th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {block.rows.map((row) => (
                  <tr key={row.id}>
                    <td class="col-fixed">{row.date}</td>
                    <td class="col-fixed">{row.time}</td>
                    <td class="col-patient">{row.patient}</td>
                    <td class="col-fixed">{row.dni}</td>
                    <td>{row.plan}</td>
                    <td>{row.memberNumber}</td>
                    <td>{row.type}</td>
                    <td>{row.professional}</td>
                    <td class="col-fixed">{row.status}</td>
                    <td class="col-fixed">{money(row.copay)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
            <footer class="sheet-foot">Total: {blockFoot(block)}</footer>
          </section>
        ))}
      </>,
      host,
    );
  }, [host, report, practiceName]);
  return null;
}
