// "Informes": the report "Prestaciones por obra social" — what to bill each insurer for a month,
// and the month's close: each insurer says how many visits lack what it needs ("3 prestaciones
// sin orden"), a filter shows just those, and "Completar" on each opens its coverage form. The
// person picks the month (the previous one first), a professional or "Todos", and whether
// absences count; the core answers the blocks. "Exportar Excel…" and "Exportar CSV…" save them
// where the system's save dialog says; "🖨 Imprimir" prints each insurer on pages of its own
// through the same print style sheet as the day's sheet.

import './insurerReport.css';

import { useCallback, useEffect, useMemo, useState } from 'preact/hooks';

import { errorText } from '../ui/errorText';
import { MonthField } from '../ui/MonthField';
import type { Session } from '../ui/session';
import { showToast } from '../ui/toast';
import { hostCall, liveCollection, liveDocument } from '../store';
import type { InsurerReportBlock, InsurerReportData } from './contract.gen';
import { sortProfessionals } from './agendaDay';
import { CoverageDialog } from './CoverageDialog';
import { gapLines, MISSING_WORD } from './coverage';
import {
  COVERAGE_TITLES,
  REPORT_FILTER,
  SPREADSHEET_FILTER,
  blockFoot,
  coverageColumns,
  money,
  monthHeading,
  previousMonth,
  shownRows,
  suggestedReportName,
  totalLine,
} from './insurerReport';
import { ReportSheet } from './ReportSheet';
import { INSURERS, PRACTICE_PATH, PROFESSIONALS, type Insurer, type Professional } from './records';
import type { InsurerReportRow } from './contract.gen';

interface ReportChoice {
  month: string;
  professionalId: string;
  includeAbsent: boolean;
}

function reportArgs(choice: ReportChoice) {
  return {
    month: choice.month,
    ...(choice.professionalId ? { professionalId: choice.professionalId } : {}),
    includeAbsent: choice.includeAbsent,
  };
}

export function InsurerReportScreen({ session }: { session: Session }) {
  const [choice, setChoice] = useState<ReportChoice>(() => ({
    month: previousMonth(),
    professionalId: '',
    includeAbsent: false,
  }));
  const [report, setReport] = useState<InsurerReportData | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [exporting, setExporting] = useState<'csv' | 'xlsx' | null>(null);
  const [onlyIncomplete, setOnlyIncomplete] = useState(false);
  const [completing, setCompleting] = useState<{ block: InsurerReportBlock; row: InsurerReportRow } | null>(null);
  // Each save asks the core again.
  const [asked, setAsked] = useState(0);
  const insurers = liveCollection<Insurer>(INSURERS);
  // The front desk and Administración complete and correct past visits; a professional when the
  // practice works alone.
  const canComplete = session.role !== 'MEDICO' || session.solo;
  const professionals = liveCollection<Professional>(PROFESSIONALS);
  const sorted = useMemo(() => sortProfessionals(professionals.data), [professionals.data]);
  const practice = liveDocument<{ name?: unknown }>(PRACTICE_PATH);
  const practiceName = typeof practice?.name === 'string' ? practice.name : '';
  const ownOnly = report?.ownOnly ?? session.role === 'MEDICO';

  useEffect(() => {
    let shown = true;
    setFailure(null);
    hostCall('insurerReport', reportArgs(choice))
      .then((answer) => shown && setReport(answer))
      .catch((error: unknown) => {
        if (!shown) return;
        setReport(null);
        setFailure(errorText(error));
      });
    return () => {
      shown = false;
    };
  }, [choice, asked]);

  const exportFile = async (format: 'csv' | 'xlsx') => {
    const dest = await hostCall('dialog_save', {
      suggestedName: suggestedReportName(choice.month, format),
      filter: format === 'xlsx' ? SPREADSHEET_FILTER : REPORT_FILTER,
    }).catch((error: unknown) => {
      showToast(errorText(error));
      return null;
    });
    if (!dest) return;
    setExporting(format);
    try {
      const saved = await hostCall('exportInsurerReport', { ...reportArgs(choice), dest, format });
      showToast(`Informe guardado en ${saved.path}`);
    } catch (error) {
      showToast(errorText(error));
    } finally {
      setExporting(null);
    }
  };
  const onComplete = useCallback(
    (block: InsurerReportBlock, row: InsurerReportRow) => setCompleting({ block, row }),
    [],
  );
  const plansOf = (insurerId: string | null) => {
    const plans = insurers.data.find((insurer) => insurer.id === insurerId)?.plans;
    return Array.isArray(plans) ? plans.filter((plan): plan is string => typeof plan === 'string') : [];
  };

  const ready = report !== null && report.month === choice.month;
  return (
    <div class="stack report-screen">
      <div class="section-head">
        <h2>Prestaciones por obra social</h2>
      </div>
      <div class="report-controls">
        <label class="field">
          <span class="field-label">Mes</span>
          <MonthField class="month-field" value={choice.month} onValue={(month) => setChoice((current) => ({ ...current, month }))} />
        </label>
        {!ownOnly && (
          <label class="field">
            <span class="field-label">Profesional</span>
            <select
              value={choice.professionalId}
              onChange={(event) => setChoice({ ...choice, professionalId: event.currentTarget.value })}
            >
              <option value="">Todos</option>
              {sorted.map((professional) => (
                <option key={professional.id} value={professional.id}>
                  {professional.lastName ?? ''}, {professional.firstName ?? ''}
                </option>
              ))}
            </select>
          </label>
        )}
        <label class="check">
          <input
            type="checkbox"
            checked={choice.includeAbsent}
            onChange={(event) => setChoice({ ...choice, includeAbsent: event.currentTarget.checked })}
          />
          Incluir ausentes
        </label>
        {report !== null && report.incomplete > 0 && (
          <label class="check">
            <input type="checkbox" checked={onlyIncomplete} onChange={(event) => setOnlyIncomplete(event.currentTarget.checked)} />
            Solo las incompletas ({report.incomplete})
          </label>
        )}
        <span class="report-actions">
          <button type="button" disabled={!ready || exporting !== null} onClick={() => exportFile('xlsx')}>
            {exporting === 'xlsx' ? 'Exportando…' : 'Exportar Excel…'}
          </button>
          <button type="button" disabled={!ready || exporting !== null} onClick={() => exportFile('csv')}>
            {exporting === 'csv' ? 'Exportando…' : 'Exportar CSV…'}
          </button>
          <button type="button" class="print-button" disabled={!ready} onClick={() => window.print()}>
            🖨 Imprimir
          </button>
        </span>
      </div>
      {ownOnly && <p class="muted small own-only">Solo se muestran tus prestaciones.</p>}
      {failure && <p class="error">{failure}</p>}
      {report && (
        <ReportBody
          report={report}
          onlyIncomplete={onlyIncomplete && report.incomplete > 0}
          onComplete={canComplete ? onComplete : null}
        />
      )}
      {report && <ReportSheet practiceName={practiceName} report={report} />}
      {completing && (
        <CoverageDialog
          key={completing.row.id}
          visit={{
            id: completing.row.id,
            patientName: completing.row.patient,
            insurerName: completing.block.name,
            when: `${completing.row.date} ${completing.row.time}`,
            memberNumber: completing.row.memberNumber,
            plan: completing.row.plan,
            orderNumber: completing.row.orderNumber,
            token: completing.row.token,
            authorization: completing.row.authorization,
          }}
          needs={completing.block.needs}
          plans={plansOf(completing.block.insurerId)}
          onClose={() => setCompleting(null)}
          onSaved={() => setAsked((n) => n + 1)}
        />
      )}
    </div>
  );
}

type OnComplete = ((block: InsurerReportBlock, row: InsurerReportRow) => void) | null;

function ReportBody({ report, onlyIncomplete, onComplete }: { report: InsurerReportData; onlyIncomplete: boolean; onComplete: OnComplete }) {
  if (report.insurers.length === 0) {
    return (
      <p class="muted report-empty">
        No hay prestaciones {report.includeAbsent ? 'ni ausencias ' : ''}en {report.monthLabel}.
      </p>
    );
  }
  return (
    <>
      <p class="report-total">
        <strong>{monthHeading(report)}</strong> · {totalLine(report)}
      </p>
      {report.insurers
        .filter((block) => !onlyIncomplete || block.gaps.incomplete > 0)
        .map((block) => (
          <ReportBlockView key={block.insurerId ?? ''} block={block} onlyIncomplete={onlyIncomplete} onComplete={onComplete} />
        ))}
    </>
  );
}

function ReportBlockView({ block, onlyIncomplete, onComplete }: { block: InsurerReportBlock; onlyIncomplete: boolean; onComplete: OnComplete }) {
  const coverage = coverageColumns(block);
  const gaps = gapLines(block);
  const lacking = block.gaps.incomplete > 0;
  return (
    <section class="report-block" data-insurer={block.insurerId ?? ''}>
      <h3>{block.name}</h3>
      {gaps.length > 0 && <p class="warn report-gaps">{gaps.join(' · ')}</p>}
      {block.needs.signature && <p class="muted small report-signed">Pide la firma del paciente: la hoja impresa trae una línea por prestación.</p>}
      <div class="table-wrap">
        <table class="table report-table">
          <thead>
            <tr>
              <th>Fecha</th>
              <th>Hora</th>
              <th>Paciente</th>
              <th>DNI</th>
              <th>Plan</th>
              <th>N.º de afiliado</th>
              {coverage.map((key) => (
                <th key={key}>{COVERAGE_TITLES[key]}</th>
              ))}
              <th>Tipo</th>
              <th>Profesional</th>
              <th>Estado</th>
              <th class="num">Copago</th>
              {lacking && <th>Falta</th>}
            </tr>
          </thead>
          <tbody>
            {shownRows(block, onlyIncomplete).map((row) => (
              <tr key={row.id} class={row.missing.length > 0 ? 'incomplete' : undefined}>
                <td class="nowrap">{row.date}</td>
                <td class="nowrap">{row.time}</td>
                <td>{row.patient}</td>
                <td class="nowrap">{row.dni}</td>
                <td>{row.plan}</td>
                <td>{row.memberNumber}</td>
                {coverage.map((key) => (
                  <td key={key}>{row[key]}</td>
                ))}
                <td>{row.type}</td>
                <td>{row.professional}</td>
                <td class="nowrap">{row.status}</td>
                <td class="num nowrap">{money(row.copay)}</td>
                {lacking && (
                  <td class="missing-cell">
                    {row.missing.length > 0 && (
                      <>
                        <span class="warn">{row.missing.map((item) => MISSING_WORD[item]).join(', ')}</span>
                        {onComplete && (
                          <button type="button" class="link" onClick={() => onComplete(block, row)}>
                            Completar
                          </button>
                        )}
                      </>
                    )}
                  </td>
                )}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <p class="report-foot">{blockFoot(block)}</p>
    </section>
  );
}
