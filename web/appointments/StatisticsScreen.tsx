// "Estadísticas": how the practice did over a period — appointments given, attended, absent,
// cancelled by the patient and by the practice, and how much of the working hours they filled —
// for Administración (every professional or one) and for each professional (their own). The
// core counts (practiceStatistics); the screen shows the totals, the months as stacked bars, the
// absences by weekday and hour as a heat map, and the same figures as tables by professional,
// insurer, weekday, hour and month. "Exportar Excel…" writes them all as a spreadsheet.

import './insurerReport.css';
import './statistics.css';

import type { ComponentChildren } from 'preact';
import { useEffect, useMemo, useState } from 'preact/hooks';

import { DateField } from '../ui/DateField';
import { errorText } from '../ui/errorText';
import type { Session } from '../ui/session';
import { showToast } from '../ui/toast';
import { hostCall, liveCollection } from '../store';
import type { Figures, FiguresRow, PracticeStatisticsData } from './contract.gen';
import { sortProfessionals } from './agendaDay';
import { percentText } from './charts';
import { AbsenceHeatMap, MonthBars } from './Charts';
import { PROFESSIONALS, textOf, type Professional } from './records';
import { RANGE_CHOICES, rangeKeyOf, rangeOf, type Range } from './statisticsRange';

const hours = (minutes: number) => String(Math.round(minutes / 6) / 10).replace('.', ',');

const COLUMNS: readonly [string, (figures: Figures) => string][] = [
  ['Turnos dados', (f) => String(f.given)],
  ['Atendidos', (f) => String(f.attended)],
  ['Ausentes', (f) => String(f.absent)],
  ['Cancelados por el paciente', (f) => String(f.cancelledByPatient)],
  ['Cancelados por el consultorio', (f) => String(f.cancelledByPractice)],
  ['Pendientes', (f) => String(f.pending)],
  ['Reprogramados', (f) => String(f.moved)],
  ['Ausentismo', (f) => percentText(f.absenceRate)],
  ['Horas de atención', (f) => hours(f.workingMinutes)],
  ['Horas ocupadas', (f) => hours(f.bookedMinutes)],
  ['Ocupación', (f) => percentText(f.occupancy)],
];

export function StatisticsScreen({ session }: { session: Session }) {
  const [range, setRange] = useState<Range>(() => rangeOf('twelveMonths'));
  const [professionalId, setProfessionalId] = useState('');
  const [figures, setFigures] = useState<PracticeStatisticsData | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [exporting, setExporting] = useState(false);
  const professionals = liveCollection<Professional>(PROFESSIONALS);
  const sorted = useMemo(() => sortProfessionals(professionals.data), [professionals.data]);
  const admin = session.role === 'ADMIN';
  const args = { from: range.from, to: range.to, ...(admin && professionalId ? { professionalId } : {}) };

  useEffect(() => {
    let shown = true;
    setLoading(true);
    hostCall('practiceStatistics', args)
      .then((answer) => {
        if (!shown) return;
        setFailure(null);
        setFigures(answer);
      })
      .catch((error: unknown) => {
        if (!shown) return;
        setFigures(null);
        setFailure(errorText(error));
      })
      .finally(() => shown && setLoading(false));
    return () => {
      shown = false;
    };
  }, [range.from, range.to, professionalId]);

  const exportFile = async () => {
    const dest = await hostCall('dialog_save', {
      suggestedName: `Estadisticas-${range.from}-a-${range.to}.xlsx`,
      filter: { name: 'Planilla de Excel', extensions: ['xlsx'] },
    }).catch((error: unknown) => {
      showToast(errorText(error));
      return null;
    });
    if (!dest) return;
    setExporting(true);
    try {
      const saved = await hostCall('exportPracticeStatistics', { ...args, dest });
      showToast(`Estadísticas guardadas en ${saved.path}`);
    } catch (error) {
      showToast(errorText(error));
    } finally {
      setExporting(false);
    }
  };

  const picked = rangeKeyOf(range);
  return (
    <div class="stack statistics-screen" data-screen="estadisticas">
      <div class="section-head">
        <h2>Estadísticas</h2>
      </div>
      <div class="report-controls">
        <label class="field">
          <span class="field-label">Desde</span>
          <DateField class="date-field" value={range.from} onValue={(from) => setRange((current) => ({ ...current, from }))} />
        </label>
        <label class="field">
          <span class="field-label">Hasta</span>
          <DateField class="date-field" value={range.to} onValue={(to) => setRange((current) => ({ ...current, to }))} />
        </label>
        <span class="range-choices" role="group" aria-label="Períodos">
          {RANGE_CHOICES.map((choice) => (
            <button
              key={choice.key}
              type="button"
              class={picked === choice.key ? 'chosen' : undefined}
              aria-pressed={picked === choice.key}
              onClick={() => setRange(rangeOf(choice.key))}
            >
              {choice.label}
            </button>
          ))}
        </span>
        {admin && (
          <label class="field">
            <span class="field-label">Profesional</span>
            <select value={professionalId} onChange={(event) => setProfessionalId(event.currentTarget.value)}>
              <option value="">Todos</option>
              {sorted.map((professional) => (
                <option key={professional.id} value={professional.id}>
                  {textOf(professional.lastName)}, {textOf(professional.firstName)}
                </option>
              ))}
            </select>
          </label>
        )}
        <span class="report-actions">
          <button type="button" disabled={figures === null || exporting} onClick={exportFile}>
            {exporting ? 'Exportando…' : 'Exportar Excel…'}
          </button>
        </span>
      </div>
      {figures?.ownOnly && <p class="muted small own-only">Solo se muestran tus turnos.</p>}
      {failure && <p class="error">{failure}</p>}
      {loading && figures === null && <p class="muted">Contando…</p>}
      {figures && <StatisticsBody figures={figures} />}
    </div>
  );
}

function StatisticsBody({ figures }: { figures: PracticeStatisticsData }) {
  const { totals } = figures;
  if (totals.given === 0 && totals.moved === 0 && totals.workingMinutes === 0) {
    return <p class="muted">No hay turnos ni horas de atención en el período.</p>;
  }
  return (
    <>
      <div class="figure-cards">
        <FigureCard label="Turnos dados" value={String(totals.given)} />
        <FigureCard label="Atendidos" value={String(totals.attended)} />
        <FigureCard label="Ausentes" value={String(totals.absent)} note={`${percentText(totals.absenceRate)} de ausentismo`} tone="danger" />
        <FigureCard label="Cancelados por el paciente" value={String(totals.cancelledByPatient)} />
        <FigureCard label="Cancelados por el consultorio" value={String(totals.cancelledByPractice)} />
        <FigureCard
          label="Ocupación"
          value={percentText(totals.occupancy)}
          note={`${hours(totals.bookedMinutes)} de ${hours(totals.workingMinutes)} horas de atención`}
        />
      </div>
      <div class="chart-row">
        <ChartCard title="Turnos por mes">
          <MonthBars rows={figures.byMonth} />
        </ChartCard>
        <ChartCard title="Ausencias por día y hora">
          <AbsenceHeatMap cells={figures.absences} />
        </ChartCard>
      </div>
      <FiguresTable title="Por profesional" first="Profesional" rows={figures.byProfessional} totals={totals} />
      <FiguresTable title="Por obra social" first="Obra social" rows={figures.byInsurer} totals={totals} />
      <FiguresTable title="Por día de la semana" first="Día" rows={figures.byWeekday} totals={totals} />
      <FiguresTable title="Por hora" first="Hora" rows={figures.byHour} totals={totals} />
      <FiguresTable title="Por mes" first="Mes" rows={figures.byMonth} totals={totals} />
    </>
  );
}

function FigureCard({ label, value, note, tone }: { label: string; value: string; note?: string; tone?: 'danger' }) {
  return (
    <section class={`card figure-card${tone ? ` tone-${tone}` : ''}`} aria-label={label}>
      <p class="figure-label">{label}</p>
      <p class="figure-value">{value}</p>
      {note && <p class="muted small">{note}</p>}
    </section>
  );
}

function ChartCard({ title, children }: { title: string; children: ComponentChildren }) {
  return (
    <section class="card chart-card">
      <h3>{title}</h3>
      {children}
    </section>
  );
}

function FiguresTable({ title, first, rows, totals }: { title: string; first: string; rows: readonly FiguresRow[]; totals: Figures }) {
  if (rows.length === 0) return null;
  return (
    <section class="report-block figures-block" data-table={title}>
      <h3>{title}</h3>
      <div class="table-wrap">
        <table class="table figures-table">
          <thead>
            <tr>
              <th>{first}</th>
              {COLUMNS.map(([name]) => (
                <th key={name} class="num">
                  {name}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.key}>
                <td>{row.name}</td>
                {COLUMNS.map(([name, cell]) => (
                  <td key={name} class="num">
                    {cell(row)}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <td>Total</td>
              {COLUMNS.map(([name, cell]) => (
                <td key={name} class="num">
                  {cell(totals)}
                </td>
              ))}
            </tr>
          </tfoot>
        </table>
      </div>
    </section>
  );
}
