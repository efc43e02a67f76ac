// The day's sheet: what "🖨 Imprimir" puts on paper. It lives outside the window's layout, in
// its own element at the end of the page's body, hidden on screen; the print style sheet hides
// everything else and gives each professional column shown a page of its own, headed by the
// practice's name, the professional and the day, with the figures of that column's day below.
// It always follows the agenda, drawn at the next idle moment after the day's grid (or at once
// when a print request comes first), so a print request finds it drawn whenever it comes. (The
// sheet is its own render root rather than a portal: preact/compat's portal would bring React's
// event naming to every screen.)

import './daySheet.css';

import { Fragment } from 'preact';

import { sheetPages, type SheetPage } from './daySheet';
import { dayHeading } from '../ui/practiceTime';
import { useIdleDrawing, usePrintRoot } from './printRoot';
import type { Appointment, Professional } from './records';

interface DaySheetProps {
  practiceName: string;
  date: string;
  columns: readonly Professional[];
  day: readonly Appointment[];
}

export function DaySheet({ practiceName, date, columns, day }: DaySheetProps) {
  const host = usePrintRoot('day-sheet');
  useIdleDrawing(
    host,
    () => {
      const heading = dayHeading(date);
      return sheetPages(columns, day).map((page) => (
        <SheetPageView key={page.professionalId} page={page} practiceName={practiceName} heading={heading} />
      ));
    },
    [practiceName, date, columns, day],
  );
  return null;
}

interface SheetPageViewProps {
  page: SheetPage;
  practiceName: string;
  heading: string;
}

function SheetPageView({ page, practiceName, heading }: SheetPageViewProps) {
  return (
    <section class="sheet-page" data-professional={page.professionalId}>
      <header class="sheet-head">
        <p class="sheet-practice">{practiceName}</p>
        <div class="sheet-title">
          <h1>{page.professional}</h1>
          <p class="sheet-date">{heading}</p>
        </div>
        {page.specialties && <p class="sheet-specialties">{page.specialties}</p>}
      </header>
      {page.rows.length === 0 ? (
        <p class="sheet-empty">Sin turnos.</p>
      ) : (
        <table class="sheet-table">
          <thead>
            <tr>
              <th class="col-time">Hora</th>
              <th class="col-patient">Paciente</th>
              <th>DNI</th>
              <th>Teléfono</th>
              <th>Tipo</th>
              <th class="col-coverage">Cobertura</th>
              <th class="col-reason">Motivo</th>
              <th>Estado</th>
            </tr>
          </thead>
          <tbody>
            {page.rows.map((row) => (
              <tr key={row.id}>
                <td class="col-time">
                  {row.time}
                  {row.overbook && <span class="sheet-st"> ST</span>}
                </td>
                <td class="col-patient">{row.patient}</td>
                <td class="col-fixed">{row.dni}</td>
                <td class="col-fixed">{row.phone}</td>
                <td>{row.type}</td>
                <td class="col-coverage">
                  {row.coverage.map((part, index) => (
                    <Fragment key={index}>
                      {index > 0 && ' · '}
                      <span class="sheet-nowrap">{part}</span>
                    </Fragment>
                  ))}
                </td>
                <td class="col-reason">{row.reason}</td>
                <td class="col-fixed">{row.status}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <footer class="sheet-foot">{page.figures}</footer>
    </section>
  );
}
