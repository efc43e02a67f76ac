// The month's close on paper: each insurer's visits on pages of their own, every page headed by
// the practice's name, the insurer and the page ("OSDE — hoja 2 de 3") and the month, the totals
// on the insurer's last page, and a line for the patient's signature on each visit when the
// insurer wants one. Rows are one line high (a longer text is cut to its column), so the pages
// are counted before printing. Like the day's sheet it is its own render root at the end of the
// page's body, hidden on screen, and it carries the day sheet's class so that one print style
// sheet lays out whichever of the two is drawn.

import './daySheet.css';

import { render } from 'preact';
import { useEffect } from 'preact/hooks';

import type { InsurerReportData } from './contract.gen';
import { gapLines } from './coverage';
import { blockFoot, coverageColumns, money, monthHeading, pageTitle, sheetPages, type SheetPage } from './insurerReport';
import { usePrintRoot } from './printRoot';

// The coverage columns' titles, short enough for their column on paper.
const PAPER_TITLES = { orderNumber: 'Orden', token: 'Token', authorization: 'Autoriz.' } as const;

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
        {sheetPages(report).map((page) => (
          <SheetPageView key={`${page.block.insurerId ?? ''}-${page.page}`} page={page} practiceName={practiceName} month={month} withStatus={report.includeAbsent} />
        ))}
      </>,
      host,
    );
  }, [host, report, practiceName]);
  return null;
}

function SheetPageView({ page, practiceName, month, withStatus }: { page: SheetPage; practiceName: string; month: string; withStatus: boolean }) {
  const { block } = page;
  const coverage = coverageColumns(block);
  const signed = block.needs.signature;
  const last = page.page === page.pages;
  const gaps = gapLines(block);
  // A plan column only where some visit has one: the patient's name needs the room.
  const plans = block.rows.some((row) => row.plan !== '');
  return (
    <section class="sheet-page close-page" data-insurer={block.insurerId ?? ''}>
      <header class="sheet-head">
        <p class="sheet-practice">{practiceName}</p>
        <div class="sheet-title">
          <h1>{pageTitle(page)}</h1>
          <p class="sheet-date">{month}</p>
        </div>
        <p class="sheet-specialties">Prestaciones por obra social</p>
      </header>
      <table class={`sheet-table close-table${signed ? ' signed' : ''}`}>
        <colgroup>
          <col class="c-date" />
          <col class="c-time" />
          <col class="c-patient" />
          <col class="c-dni" />
          <col class="c-member" />
          {plans && <col class="c-plan" />}
          {coverage.map((key) => (
            <col key={key} class="c-code" />
          ))}
          <col class="c-professional" />
          {withStatus && <col class="c-status" />}
          <col class="c-copay" />
          {signed && <col class="c-signature" />}
        </colgroup>
        <thead>
          <tr>
            <th>Fecha</th>
            <th>Hora</th>
            <th>Paciente</th>
            <th>DNI</th>
            <th>Afiliado</th>
            {plans && <th>Plan</th>}
            {coverage.map((key) => (
              <th key={key}>{PAPER_TITLES[key]}</th>
            ))}
            <th>Profesional</th>
            {withStatus && <th>Estado</th>}
            <th class="num">Copago</th>
            {signed && <th>Firma</th>}
          </tr>
        </thead>
        <tbody>
          {page.rows.map((row) => (
            <tr key={row.id}>
              <td>{row.date}</td>
              <td>{row.time}</td>
              <td class="col-patient">
                <span class="patient-lines">{row.patient}</span>
              </td>
              <td>{row.dni}</td>
              <td>{row.memberNumber}</td>
              {plans && <td>{row.plan}</td>}
              {coverage.map((key) => (
                <td key={key}>{row[key]}</td>
              ))}
              <td>{row.professional}</td>
              {withStatus && <td>{row.status}</td>}
              <td class="num">{money(row.copay)}</td>
              {signed && (
                <td class="signature-cell">
                  <span class="signature-line" />
                </td>
              )}
            </tr>
          ))}
        </tbody>
      </table>
      <footer class="sheet-foot">
        {last ? (
          <>
            Total: {blockFoot(block)}
            {gaps.length > 0 && <span class="sheet-gaps"> · Faltan datos: {gaps.join(' · ')}</span>}
          </>
        ) : (
          `Sigue en la hoja ${page.page + 1}`
        )}
      </footer>
    </section>
  );
}
